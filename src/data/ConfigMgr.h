// ConfigMgr: the configuration registry — every table below "_Configs", filed by the simple
// name of its record type, loaded once at start-up and kept for the run.
//
//   std::shared_ptr<OrderCfg> order = configMgr->Get<OrderCfg>(3);        // a copy, or null
//   for (auto& item : configMgr->GetAll<LevelCfg>()) ... item in table order
//
// A lookup for a record type with no table throws ConfigException("ConfigComponent not found
// key: " + the type's qualified name), except TryGet, which answers false. Records come out
// shared or copied as their type says (see ConfigSO). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/MonoSingleton.h"
#include "data/ConfigException.h"
#include "data/ConfigSO.h"
#include "data/IConfig.h"

namespace skewers {

class ConfigMgr : public MonoSingleton<ConfigMgr> {
  SKEWERS_TYPE(ConfigMgr, MonoSingleton<ConfigMgr>, "Quil.ConfigMgr")

 public:
  /// The resource folder the tables are loaded from.
  static constexpr const char* kConfigFolder = "_Configs";

  /// Every table loaded, in the order the resource folder lists them (by path).
  std::vector<std::shared_ptr<ConfigSO<>>> configArr;
  /// The registered tables by name.
  std::unordered_map<std::string, std::shared_ptr<ConfigSO<>>> allConfig;

  /// Loads every table of the folder, logs "Configs count: {0}" at debug level and registers
  /// them in order. A table file that cannot be read is logged and left out; a second table of
  /// a name already registered logs an error naming both files and ends the registration.
  void Awake() override;

  /// Files `table` under its ConfigType; false, with an error log, when the name is taken.
  bool AddConfig(const std::shared_ptr<ConfigSO<>>& table);

  /// The first record of `type`'s table. Throws ConfigException when there is no such table
  /// or it is empty.
  std::shared_ptr<IConfig> GetOne(const TypeInfo& type);
  /// The record of `type` with `id`, or null when the table has none. Throws when there is no
  /// table for `type`.
  std::shared_ptr<IConfig> Get(const TypeInfo& type, std::int32_t id);
  /// True and the record when `type`'s table has `id`; false and null otherwise (no table too).
  bool TryGet(const TypeInfo& type, std::int32_t id, std::shared_ptr<IConfig>& record);
  /// Every record of `type`'s table in table order. Throws when there is no table for `type`.
  std::vector<std::shared_ptr<IConfig>> GetAll(const TypeInfo& type);

  /// Typed forms: as above, the record handed over as a T (a record of another type throws).
  template <class T> std::shared_ptr<T> GetOne() { return As<T>(GetOne(T::StaticType())); }
  template <class T> std::shared_ptr<T> Get(std::int32_t id) { return As<T>(Get(T::StaticType(), id)); }
  template <class T> bool TryGet(std::int32_t id, std::shared_ptr<T>& record) {
    std::shared_ptr<IConfig> found;
    const bool ok = TryGet(T::StaticType(), id, found);
    record = As<T>(found);
    return ok;
  }
  /// Still IConfig items, in table order; callers convert them one by one (AllAs does).
  template <class T> std::vector<std::shared_ptr<IConfig>> GetAll() { return GetAll(T::StaticType()); }

  /// The items of GetAll<T>() converted to T, in order. Throws as GetAll does, and when an item
  /// is not a T.
  template <class T> std::vector<std::shared_ptr<T>> AllAs() {
    std::vector<std::shared_ptr<T>> out;
    for (const std::shared_ptr<IConfig>& item : GetAll<T>()) out.push_back(As<T>(item));
    return out;
  }

  /// `record` as a T; null for null. Throws ConfigException when it is another type.
  template <class T> static std::shared_ptr<T> As(const std::shared_ptr<IConfig>& record) {
    if (!record) return nullptr;
    if (auto typed = std::dynamic_pointer_cast<T>(record)) return typed;
    throw ConfigException("a " + std::string(record->GetType().fullName) + " record is not a " +
                          std::string(T::StaticType().fullName));
  }

 private:
  ConfigSO<>& Table(const TypeInfo& type);
  ConfigSO<>* FindTable(const TypeInfo& type);
};

}  // namespace skewers
