// Table files are decoded on the main thread by Resources: the file's "configType" picks the
// concrete table (each registers itself at program start), which then reads its rows through
// the record JSON form, so a table file and a saved record read the same way.
#include "data/ConfigSO.h"

#include <map>
#include <nlohmann/json.hpp>

#include "platform/base/JsonText.h"

namespace skewers {
namespace {

using json = nlohmann::json;
using MakeTable = std::function<std::shared_ptr<ConfigSO<>>()>;

// A function-local static, built on first call: concrete tables register from their own .cpp files
// during static initialisation, whose order between files is not fixed. The map's ordering gives
// the name order of RegisteredTables and KnownTables.
std::map<std::string, MakeTable, std::less<>>& Tables() {
  static std::map<std::string, MakeTable, std::less<>> tables;
  return tables;
}

std::string KnownTables() {
  std::string names;
  for (const auto& [name, make] : Tables()) names += (names.empty() ? "" : ", ") + name;
  return names;
}

const bool kTableKindRegistered = [] {
  Resources::RegisterKind<ConfigSO<>>("Table", {".json"}, [](const AssetFile& file, std::string& error) {
    return ConfigSO<>::Decode(file, error);
  });
  return true;
}();

}  // namespace

// A second registration under the same name replaces the first maker.
void ConfigSO<>::RegisterTable(std::string configType, MakeTable make) {
  Tables().insert_or_assign(std::move(configType), std::move(make));
}

std::vector<std::string> ConfigSO<>::RegisteredTables() {
  std::vector<std::string> names;
  for (const auto& [name, make] : Tables()) names.push_back(name);
  return names;
}

// Checks from the outside in and stops at the first fault; a table object is made only once type
// and rows are both present.
std::shared_ptr<ConfigSO<>> ConfigSO<>::Decode(const AssetFile& file, std::string& error) {
  const std::string where = "table " + file.fileName + ": ";
  nlohmann::json doc;
  std::string fault;
  if (!JsonText::Parse(file.bytes, doc, fault)) {
    error = where + fault;
    return nullptr;
  }
  if (!doc.is_object()) {
    error = where + "expected a JSON object with \"configType\" and \"configs\"";
    return nullptr;
  }
  const auto type = doc.find("configType");
  if (type == doc.end() || !type->is_string()) {
    error = where + "\"configType\" must be the record type's name as a string (one of " + KnownTables() + ")";
    return nullptr;
  }
  const auto& name = type->get_ref<const std::string&>();
  const auto made = Tables().find(name);
  if (made == Tables().end()) {
    error = where + "\"configType\" names no record type: \"" + name + "\" (known: " + KnownTables() + ")";
    return nullptr;
  }
  const auto rows = doc.find("configs");
  if (rows == doc.end()) {
    error = where + "\"configs\" is missing: the records go in an array under it";
    return nullptr;
  }
  std::shared_ptr<ConfigSO<>> table = made->second();
  if (!table->ReadConfigs(*rows, fault)) {
    error = where + fault;
    return nullptr;
  }
  // Attached last, so only a fully read table carries its source; ConfigMgr::AddConfig takes the
  // path from it to name a duplicate.
  table->json = std::make_shared<const TextAsset>(file.path, file.bytes);
  return table;
}

namespace detail {

// The type test must come before size(), which also answers for other values, such as 1 for a
// number. An empty array passes with count 0 and gives a table whose GetOne throws.
bool ReadTableArray(const json& array, std::size_t& count, std::string& error) {
  if (!array.is_array()) {
    error = "\"configs\" must be an array of records";
    return false;
  }
  count = array.size();
  return true;
}

// Indexing a const json array is unchecked, so `i` must stay below the count from ReadTableArray,
// as the loop in ReadConfigs ensures.
const json& TableElement(const json& array, std::size_t i) { return array[i]; }

}  // namespace detail
}  // namespace skewers
