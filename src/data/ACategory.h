// ACategory: the category form of a table — records of one type by id. The framework declares
// it beside the tables (ConfigSO), but the game's lookups all go through the tables; nothing
// creates, fills or queries a category at run time.
//
// ACategory<> is the abstract form; ACategory<T> keeps the records of type T by id, in id order.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "data/IConfig.h"
#include "platform/base/TypeInfo.h"

namespace skewers {

template <class T = void>
class ACategory;

template <>
class ACategory<void> {
  SKEWERS_TYPE(ACategory, void, "Pellow.Common.ACategory")

 public:
  virtual ~ACategory() = default;

  /// The record type itself (not its name).
  virtual const TypeInfo& ConfigType() const = 0;
  /// The first record of the map; null when it is empty.
  virtual std::shared_ptr<IConfig> GetOne() const = 0;
  /// Every record of the map.
  virtual std::vector<std::shared_ptr<IConfig>> GetAll() const = 0;
  /// The record with `id`, or null.
  virtual std::shared_ptr<IConfig> TryGet(std::int32_t id) const = 0;
};

template <class T>
class ACategory : public ACategory<> {
  SKEWERS_TYPE(ACategory, ACategory<>, "Pellow.Common.ACategory`1")

 public:
  const TypeInfo& ConfigType() const override { return T::StaticType(); }
  std::shared_ptr<IConfig> GetOne() const override { return dict.empty() ? nullptr : dict.begin()->second; }
  std::vector<std::shared_ptr<IConfig>> GetAll() const override {
    std::vector<std::shared_ptr<IConfig>> out;
    out.reserve(dict.size());
    for (const auto& [id, record] : dict) out.push_back(record);
    return out;
  }
  std::shared_ptr<IConfig> TryGet(std::int32_t id) const override {
    const auto it = dict.find(id);
    return it == dict.end() ? nullptr : it->second;
  }

 protected:
  /// The records by id.
  std::map<std::int64_t, std::shared_ptr<IConfig>> dict;
};

}  // namespace skewers
