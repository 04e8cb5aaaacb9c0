/*
 * Fills the table registry and answers record lookups from it. Awake loads the folder and hands
 * each table to AddConfig, which files it by its ConfigType; the lookups find it again by the
 * simple name in the TypeInfo. Most go through Table, which turns a missing entry into a
 * ConfigException, while TryGet asks FindTable directly and answers false.
 */
#include "data/ConfigMgr.h"

#include "data/Log.h"
#include "platform/scene/Resources.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(ConfigMgr);

void ConfigMgr::Awake() {
  MonoSingleton::Awake();
  allConfig.clear();
  configArr = Resources::LoadAll<ConfigSO<>>(kConfigFolder);
  Log::Debug("Configs count: " + std::to_string(configArr.size()));
  for (const std::shared_ptr<ConfigSO<>>& table : configArr)
    if (!AddConfig(table)) break;
  // A table that is missing, or that could not be read (its reader said why), is said here by
  // the file the game keeps it in; the lookups that need it fail as they would anyway.
  for (const std::string& name : ConfigSO<>::RegisteredTables())
    if (!allConfig.contains(name))
      Log::Error("ConfigMgr: no " + name + " table in " + kConfigFolder + "/ (the game's is " + kConfigFolder + "/" +
                 name + ".json, with \"configType\": \"" + name + "\"); what needs it goes without");
}

bool ConfigMgr::AddConfig(const std::shared_ptr<ConfigSO<>>& table) {
  if (!table) return false;
  // try_emplace leaves an entry already under the name untouched, so of two OrderCfg tables the
  // earlier stays and `it` leads to it for the message below.
  const auto [it, added] = allConfig.try_emplace(table->ConfigType(), table);
  if (!added) {
    const auto source = [](const ConfigSO<>& t) { return t.json ? "the table " + t.json->path() : std::string("a table"); };
    Log::Error("ConfigMgr: " + source(*table) + " is a second " + table->ConfigType() + " table (after " +
               source(*it->second) + "); it and the tables after it are not registered");
    return false;
  }
  return true;
}

// The key is the short name: a type whose fullName is "Pellow.Common.OrderCfg" is looked up as
// "OrderCfg".
ConfigSO<>* ConfigMgr::FindTable(const TypeInfo& type) {
  const auto it = allConfig.find(std::string(type.simpleName));
  return it == allConfig.end() ? nullptr : it->second.get();
}

ConfigSO<>& ConfigMgr::Table(const TypeInfo& type) {
  if (ConfigSO<>* table = FindTable(type)) return *table;
  throw ConfigException("ConfigComponent not found key: " + std::string(type.fullName));
}

std::shared_ptr<IConfig> ConfigMgr::GetOne(const TypeInfo& type) { return Table(type).GetOne(); }

std::shared_ptr<IConfig> ConfigMgr::Get(const TypeInfo& type, std::int32_t id) {
  std::shared_ptr<IConfig> record;
  Table(type).TryGetById(id, record);
  return record;
}

bool ConfigMgr::TryGet(const TypeInfo& type, std::int32_t id, std::shared_ptr<IConfig>& record) {
  // Cleared first because, with no table, the && below stops before TryGetById could reset the
  // caller's old record.
  record = nullptr;
  ConfigSO<>* table = FindTable(type);
  return table && table->TryGetById(id, record);
}

std::vector<std::shared_ptr<IConfig>> ConfigMgr::GetAll(const TypeInfo& type) { return Table(type).GetAll(); }

}  // namespace skewers
