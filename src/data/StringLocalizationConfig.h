// StringLocalizationConfig: one localised string — its numeric key, its text key and its
// Chinese and English texts. A value record.
#pragma once

#include <cstdint>
#include <string>

#include "data/IConfig.h"
#include "data/UInt32Field.h"
#include "platform/scene/Reflect.h"

namespace skewers {

class StringLocalizationConfig : public IConfig {
  SKEWERS_TYPE(StringLocalizationConfig, void, "Pellow.Common.StringLocalizationConfig")

 public:
  /// Holders get copies.
  static constexpr bool kShared = false;

  /// Numeric key of the string. 0 is no key: a text looked up with key id 0 goes by `key`.
  std::uint32_t keyID = 0;
  /// Text key of the string.
  std::string key;
  /// The Chinese text.
  std::string cn;
  /// The English text.
  std::string en;

  std::int64_t Id() const override { return _id; }
  void SetId(std::int64_t id) override { _id = id; }
  /// " ,keyID:{0} ,key:{1} ,cn:{2} ,en:{3} ".
  std::string ToString() const override;
  void Reflect(Reflector& r) {
    r.Field("_id", _id);
    ReflectUInt32(r, "keyID", keyID);
    r.Field("key", key);
    r.Field("cn", cn);
    r.Field("en", en);
  }
  bool operator==(const StringLocalizationConfig&) const = default;

 private:
  std::int64_t _id = 0;
};

}  // namespace skewers
