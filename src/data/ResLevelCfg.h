// ResLevelCfg: where one designed level's template lives, below "levels/". The level loader
// takes the record at the level's index (its position in the table). A value record.
#pragma once

#include <cstdint>
#include <string>

#include "data/IConfig.h"
#include "platform/scene/Reflect.h"

namespace skewers {

class ResLevelCfg : public IConfig {
  SKEWERS_TYPE(ResLevelCfg, void, "Pellow.Common.ResLevelCfg")

 public:
  /// Holders get copies.
  static constexpr bool kShared = false;

  /// Resource path of the level's template below "levels/".
  std::string path;

  std::int64_t Id() const override { return _id; }
  void SetId(std::int64_t id) override { _id = id; }
  /// " ,path:" + the path + " ".
  std::string ToString() const override { return " ,path:" + path + " "; }
  void Reflect(Reflector& r) {
    r.Field("_id", _id);
    r.Field("path", path);
  }
  bool operator==(const ResLevelCfg&) const = default;

 private:
  std::int64_t _id = 0;
};

}  // namespace skewers
