/*
 * Keeps a table from runtime type to reader function, which RegisterType fills and FromJson
 * consults to read an object whose type is known only at run time.
 */
#include "data/JsonHelper.h"

#include <map>

namespace skewers {

namespace {
std::map<const TypeInfo*, std::any (*)(std::string_view, std::string&)>& Readers() {
  // Built on first call, so registrations made during static initialisation find it ready. Keys
  // are TypeInfo addresses, not names.
  static std::map<const TypeInfo*, std::any (*)(std::string_view, std::string&)> readers;
  return readers;
}
}  // namespace

void JsonHelper::Register(const TypeInfo& type, Reader reader) { Readers()[&type] = reader; }

std::any JsonHelper::FromJson(const TypeInfo& type, std::string_view str) {
  const auto it = Readers().find(&type);
  if (it == Readers().end()) {
    Log::Error("JsonHelper.FromJson: the type " + std::string(type.fullName) + " is not registered for reading");
    return {};
  }
  std::string error;
  std::any obj = it->second(str, error);
  if (!error.empty()) Log::Error("JsonHelper.FromJson<" + std::string(type.fullName) + ">: " + error);
  return obj;
}

}  // namespace skewers
