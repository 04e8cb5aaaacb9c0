/*
 * Loads the string table into one id-to-text map per language plus a map from text key to id, then
 * serves lookups from the map of the current language. Awake fills the maps and Start makes the
 * first language choice; a lookup between the two throws. Both ways of choosing a language reduce
 * it to one of two codes and end in Use, which stores it and notifies the callbacks.
 */
#include "data/LocalizeMgr.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "core/Game.h"
#include "data/ConfigMgr.h"
#include "data/Log.h"
#include "data/StringLocalizationConfig.h"

namespace skewers {
namespace {

constexpr std::int32_t kChinese = static_cast<std::int32_t>(SystemLanguage::Chinese);
constexpr std::int32_t kEnglish = static_cast<std::int32_t>(SystemLanguage::English);

// A function-local static exists from its first use, so the override can be set before there is
// any manager.
std::optional<std::string>& LanguageOverride() {
  static std::optional<std::string> locale;
  return locale;
}

/// The first preferred locale SDL reports, as "language_COUNTRY"; empty when it has none.
std::string SdlLocale() {
  SDL_Locale* locales = SDL_GetPreferredLocales();
  if (!locales) return {};
  std::string name;
  if (locales[0].language) {
    name = locales[0].language;
    if (locales[0].country) name += std::string("_") + locales[0].country;
  }
  // name already holds copies of the strings, which are released together with the array here.
  SDL_free(locales);
  return name;
}

std::string EnvironmentLocale() {
  // A variable that is set but empty counts as unset, so an empty LC_ALL falls through to
  // LC_MESSAGES.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(variable); value && *value) return value;
  return {};
}

}  // namespace

SKEWERS_REGISTER_COMPONENT(LocalizeMgr);

void LocalizeMgr::Awake() {
  MonoSingleton::Awake();
  locals.clear();
  // Indexing creates the empty map. Both languages therefore exist even when loading stops early,
  // and lookups then give "Not found" instead of throwing.
  locals[kChinese];
  locals[kEnglish];
  keyIdPairs.clear();
  ConfigMgr* configMgr = Game::GetMgr<ConfigMgr>();
  if (!configMgr) return;
  std::vector<std::shared_ptr<StringLocalizationConfig>> strings;
  try {
    strings = configMgr->AllAs<StringLocalizationConfig>();
  } catch (const ConfigException& e) {
    Log::Error(std::string("LocalizeMgr: no strings: ") + e.what());
    return;
  }
  for (const auto& s : strings) {
    // Testing the Chinese map alone is enough, since both language maps receive the same ids. The
    // test comes before the inserts, so a rejected row leaves all three maps untouched.
    if (keyIdPairs.contains(s->key) || locals[kChinese].contains(s->keyID)) {
      Log::Error("LocalizeMgr: the string table holds key \"" + s->key + "\" or key id " + std::to_string(s->keyID) +
                 " twice; the strings from that one on are not loaded");
      return;
    }
    keyIdPairs.emplace(s->key, s->keyID);
    locals[kChinese].emplace(s->keyID, s->cn);
    locals[kEnglish].emplace(s->keyID, s->en);
  }
}

void LocalizeMgr::Start() { SetDefualtLanguage(); }

const std::unordered_map<std::uint32_t, std::string>& LocalizeMgr::CurrentMap() const {
  // The initial currentLang of 0 has no entry in locals, which is how a lookup before the first
  // choice is caught.
  const auto it = locals.find(currentLang);
  if (it == locals.end())
    throw std::logic_error("LocalizeMgr: no strings for language " + std::to_string(currentLang) +
                           " (no language is chosen before the manager's first frame)");
  return it->second;
}

std::string LocalizeMgr::GetByKey(std::uint32_t keyId) const {
  const auto& map = CurrentMap();
  const auto it = map.find(keyId);
  return it == map.end() ? std::string(kNotFound) : it->second;
}

std::string LocalizeMgr::GetByKey(std::string_view GetByKeyString) const {
  const auto& map = CurrentMap();
  const auto id = keyIdPairs.find(std::string(GetByKeyString));
  if (id == keyIdPairs.end()) return std::string(kNotFound);
  const auto it = map.find(id->second);
  return it == map.end() ? std::string(kNotFound) : it->second;
}

std::int32_t LocalizeMgr::Wanted(std::int32_t code) {
  switch (static_cast<SystemLanguage>(code)) {
    case SystemLanguage::Chinese:
    case SystemLanguage::ChineseSimplified:
    case SystemLanguage::ChineseTraditional: return kChinese;
    default: return kEnglish;
  }
}

void LocalizeMgr::ChangeLanguage(std::int32_t local) { Use(Wanted(local)); }

void LocalizeMgr::SetDefualtLanguage() { Use(Wanted(static_cast<std::int32_t>(SystemLanguageNow()))); }

void LocalizeMgr::Use(std::int32_t lang) {
  // Compares the reduced code: with 6 in use, ChangeLanguage(41) also arrives as 6 and notifies
  // nobody.
  if (lang == currentLang) return;
  // Stored before the callbacks run, so a GetByKey inside one already reads the new language.
  currentLang = lang;
  const std::vector<ChangeCallback> snapshot = onChangeLanguage;
  for (const ChangeCallback& callback : snapshot) {
    // The snapshot keeps the running function alive if it removes itself, while this search of the
    // live list skips callbacks removed by an earlier one. Serials are compared because
    // std::function objects cannot be.
    const bool present = std::any_of(onChangeLanguage.begin(), onChangeLanguage.end(),
                                     [&](const ChangeCallback& c) { return c.serial == callback.serial; });
    if (present && callback.fn) callback.fn();
  }
}

void LocalizeMgr::AddChangeCallback(const void* owner, std::function<void()> fn) {
  // Serials start at 1 and are not reused after a removal, so a newly added callback cannot pass
  // for a removed one.
  onChangeLanguage.push_back({owner, std::move(fn), ++callbackSerial_});
}

void LocalizeMgr::RemoveChangeCallbacks(const void* owner) {
  std::erase_if(onChangeLanguage, [owner](const ChangeCallback& c) { return c.owner == owner; });
}

SystemLanguage LocalizeMgr::SystemLanguageNow() {
  if (LanguageOverride()) return LanguageOfLocale(*LanguageOverride());
  std::string locale = SdlLocale();
  if (locale.empty()) locale = EnvironmentLocale();
  return LanguageOfLocale(locale);
}

void LocalizeMgr::SetSystemLanguageOverride(std::string locale) {
  if (locale.empty()) LanguageOverride().reset();
  else LanguageOverride() = std::move(locale);
}

}  // namespace skewers
