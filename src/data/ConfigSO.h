// ConfigSO: a configuration table — the records of one type in a fixed order, with a lookup by
// record id. Tables are data assets below "_Configs", loaded by ConfigMgr at start-up and never
// changed at run time.
//
// ConfigSO<> (no argument) is the abstract table the registry holds; ConfigSO<T> is the table
// over record type T, and each record type has its concrete table (OrderCfg_ConfigSO, ...).
//
// Sharing follows the record type: for a shared record (T::kShared: LevelCfg, PlayerData) the
// rows, the id index and every caller hold the same objects; for a value record every lookup
// hands out a fresh copy, and the id index keeps copies of its own, made when it is built.
//
// The id index is built on the first GetAll or TryGetById, not at load, and kept once it holds
// a record: later lookups see the records as they were then; GetOne always reads configs[0].
//
// Asset form (docs/tables.md): a JSON file {"configType": "<record type>", "configs": [...]}
// with one object per record in the record JSON form. A file that is not one is refused with
// an error naming the file, the record and the field; the game goes on without that table.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/ConfigException.h"
#include "data/IConfig.h"
#include "platform/base/TypeInfo.h"
#include "platform/scene/Resources.h"
#include "platform/scene/TextAsset.h"
#include "platform/storage/RecordJson.h"

namespace skewers {

template <class T = void>
class ConfigSO;

/// The abstract table. Its operations, in the order the tables implement them.
template <>
class ConfigSO<void> {
  SKEWERS_TYPE(ConfigSO, void, "Pellow.Common.ConfigSO")

 public:
  virtual ~ConfigSO() = default;

  /// The name the registry files the table under: its record type's simple name.
  virtual std::string ConfigType() const = 0;
  /// The first record (the table's own object for a shared record, else a copy). Throws
  /// ConfigException when the table is empty.
  virtual std::shared_ptr<IConfig> GetOne() = 0;
  /// All records in table order; builds the id index first if needed.
  virtual std::vector<std::shared_ptr<IConfig>> GetAll() = 0;
  /// Sets `record` to the record with `id` (null when none) and says whether there was one;
  /// builds the id index first if needed.
  virtual bool TryGetById(std::int64_t id, std::shared_ptr<IConfig>& record) = 0;
  /// An initialisation hook; no table of the game does anything in it.
  virtual void InitConfig() = 0;

  /// The table's source text as loaded. It belongs to the asset; nothing reads it at run time.
  std::shared_ptr<const TextAsset> json;

  /// Makes the tables of record type `configType` loadable: `make` builds an empty table, whose
  /// ReadConfigs then fills it. Each concrete table registers itself from its .cpp.
  static void RegisterTable(std::string configType, std::function<std::shared_ptr<ConfigSO<>>()> make);
  /// The name of every registered table kind, in name order.
  static std::vector<std::string> RegisteredTables();
  /// Builds the table a table file holds; null with `error` naming the file and the fault.
  static std::shared_ptr<ConfigSO<>> Decode(const AssetFile& file, std::string& error);

  /// Fills the rows from a JSON array of record objects; false with `error` naming the record
  /// (by position) and the field at fault, the rows then unchanged.
  virtual bool ReadConfigs(const nlohmann::json& configs, std::string& error) = 0;
};

/// The table over record type T.
template <class T>
class ConfigSO : public ConfigSO<> {
  SKEWERS_TYPE(ConfigSO, ConfigSO<>, "Pellow.Common.ConfigSO`1")

 public:
  /// What a row is: the shared object itself, or the record by value.
  using Row = std::conditional_t<T::kShared, std::shared_ptr<T>, T>;

  /// The records in table order, filled when the asset is loaded.
  std::vector<Row> configs;
  /// The table's name: T's simple name, the registry's key.
  std::string configType{TypeName<T>()};

  std::string ConfigType() const override { return configType; }

  std::shared_ptr<IConfig> GetOne() override {
    if (configs.empty()) throw ConfigException("the " + configType + " table has no records");
    return HandOut(configs.front());
  }

  std::vector<std::shared_ptr<IConfig>> GetAll() override {
    TryInitDict();
    std::vector<std::shared_ptr<IConfig>> out;
    out.reserve(dict->order.size());
    for (const std::shared_ptr<T>& record : dict->order) out.push_back(HandOut(record));
    return out;
  }

  bool TryGetById(std::int64_t id, std::shared_ptr<IConfig>& record) override {
    TryInitDict();
    const auto it = dict->byId.find(id);
    if (it == dict->byId.end()) {
      record = nullptr;
      return false;
    }
    record = HandOut(dict->order[it->second]);
    return true;
  }

  /// Builds the id index unless it holds a record: every row in order under its id (copies for
  /// value records). A second row with an id already present throws ConfigException; the rows
  /// before it stay indexed.
  virtual void TryInitDict() {
    if (dict && !dict->order.empty()) return;
    dict.emplace();
    for (const Row& row : configs) {
      std::shared_ptr<T> record;
      if constexpr (T::kShared) record = row;
      else record = std::make_shared<T>(row);
      if (!record) continue;
      if (!dict->byId.emplace(record->Id(), dict->order.size()).second)
        throw ConfigException("the " + configType + " table has two records with id " + std::to_string(record->Id()));
      dict->order.push_back(std::move(record));
    }
  }

  void InitConfig() override {}

  bool ReadConfigs(const nlohmann::json& array, std::string& error) override;

 protected:
  /// The id index: records in table order, and each id's position among them. Absent until
  /// first built.
  struct Index {
    std::vector<std::shared_ptr<T>> order;
    std::unordered_map<std::int64_t, std::size_t> byId;
  };
  std::optional<Index> dict;

 private:
  static std::shared_ptr<IConfig> HandOut(const std::shared_ptr<T>& record) {
    if constexpr (T::kShared) return record;
    else return std::make_shared<T>(*record);
  }
  static std::shared_ptr<IConfig> HandOut(const T& record) { return std::make_shared<T>(record); }
};

namespace detail {
/// Reads the records of `array` (a JSON array) into `out`; false with `error` naming the
/// position and field at fault.
bool ReadTableArray(const nlohmann::json& array, std::size_t& count, std::string& error);
const nlohmann::json& TableElement(const nlohmann::json& array, std::size_t i);
}  // namespace detail

template <class T>
bool ConfigSO<T>::ReadConfigs(const nlohmann::json& array, std::string& error) {
  std::size_t count = 0;
  if (!detail::ReadTableArray(array, count, error)) return false;
  std::vector<Row> rows;
  rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    T record;
    std::string fault;
    if (!RecordJson::ReadValue(detail::TableElement(array, i), record, fault)) {
      error = "configs[" + std::to_string(i) + "]: " + fault;
      return false;
    }
    if constexpr (T::kShared) rows.push_back(std::make_shared<T>(std::move(record)));
    else rows.push_back(std::move(record));
  }
  configs = std::move(rows);
  return true;
}

/// Registers the concrete table `Table` for loading; put it in the table's .cpp.
#define SKEWERS_REGISTER_TABLE(Table)                                                              \
  static const bool skewersTableRegistered_##Table = [] {                                         \
    ::skewers::ConfigSO<>::RegisterTable(Table().ConfigType(),                                    \
                                         [] { return std::shared_ptr<::skewers::ConfigSO<>>(      \
                                                  std::make_shared<Table>()); });                 \
    return true;                                                                                  \
  }()

}  // namespace skewers
