/*
 * Keeps one program-wide list of component types, searched in registration order by name or
 * TypeInfo address.
 */
#include "platform/base/TypeInfo.h"

namespace skewers {
namespace {
// Built on first call, so registration during static initialisation finds a live list.
std::vector<TypeRegistry::Entry>& Registered() {
  static std::vector<TypeRegistry::Entry> types;
  return types;
}
}  // namespace

void TypeRegistry::Register(const TypeInfo& type, AddFn addTo) {
  for (const Entry& e : Registered())
    if (e.type == &type) return;
  // Growth can move the entries, so pointers from Find may dangle after a new registration.
  Registered().push_back({&type, addTo});
}

const TypeRegistry::Entry* TypeRegistry::Find(std::string_view name) {
  for (const Entry& e : Registered())
    if (e.type->simpleName == name || e.type->fullName == name) return &e;
  return nullptr;
}

const TypeRegistry::Entry* TypeRegistry::Find(const TypeInfo& type) {
  for (const Entry& e : Registered())
    if (e.type == &type) return &e;
  return nullptr;
}

const std::vector<TypeRegistry::Entry>& TypeRegistry::All() { return Registered(); }

}  // namespace skewers
