#include "core/EventKey.h"

#include <deque>
#include <string>
#include <unordered_map>

namespace skewers {
namespace {

/// The interned texts, numbered from 1 in the order they were first seen. Made on first use and
/// never freed, so keys may be interned and read during static initialisation and destruction.
struct InternTable {
  std::deque<std::string> texts;  // a deque keeps each text where it is as the table grows
  std::unordered_map<std::string_view, std::uint32_t> ids;
};

InternTable& Table() {
  static InternTable* table = new InternTable();
  return *table;
}

}  // namespace

std::uint32_t EventKey::Intern(std::string_view text) {
  InternTable& t = Table();
  if (auto it = t.ids.find(text); it != t.ids.end()) return it->second;
  const std::string& kept = t.texts.emplace_back(text);
  const auto id = static_cast<std::uint32_t>(t.texts.size());
  t.ids.emplace(kept, id);
  return id;
}

std::uint32_t EventKey::Find(std::string_view text) {
  const InternTable& t = Table();
  auto it = t.ids.find(text);
  return it == t.ids.end() ? 0 : it->second;
}

std::string_view EventKey::TextOf(std::uint32_t id) {
  const InternTable& t = Table();
  return id == 0 || id > t.texts.size() ? std::string_view{} : std::string_view(t.texts[id - 1]);
}

}  // namespace skewers
