// LocalizeMgr: every localised string of the game, in Chinese (language 6) and English (10),
// and the choice between them from the system language.
//
//   std::string title = Game::GetMgr<LocalizeMgr>()->GetByKey(17u);   // or GetByKey("appId")
//
// Filled once at creation from the string table; before its first frame it picks the
// language from the system's (every Chinese form reads Chinese, anything else English) and
// calls the change callbacks. The system language is, in this order: the override set with
// SetSystemLanguageOverride (the --lang flag), SDL's preferred locales, the environment
// (LC_ALL, LC_MESSAGES, LANG). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/MonoSingleton.h"
#include "data/SystemLanguage.h"

namespace skewers {

class LocalizeMgr : public MonoSingleton<LocalizeMgr> {
  SKEWERS_TYPE(LocalizeMgr, MonoSingleton<LocalizeMgr>, "Quil.LocalizeMgr")

 public:
  /// The text every lookup without a string gives.
  static constexpr std::string_view kNotFound = "Not found";

  /// One change callback and who added it, so its owner can remove it.
  struct ChangeCallback {
    const void* owner = nullptr;
    std::function<void()> fn;
    std::uint64_t serial = 0;  ///< tells two callbacks of one owner apart
  };

  /// The language in use (6 or 10); 0 until the first choice.
  std::int32_t currentLang = 0;
  /// Called, in order, after every change of currentLang. A callback may add or remove
  /// callbacks; the change in progress calls the ones present when it started, skipping any
  /// removed meanwhile.
  std::vector<ChangeCallback> onChangeLanguage;
  /// Language code -> key id -> text; exactly the languages 6 and 10 once created.
  std::map<std::int32_t, std::unordered_map<std::uint32_t, std::string>> locals;
  /// Text key -> key id.
  std::unordered_map<std::string, std::uint32_t> keyIdPairs;

  /// Fills the string maps from the string table, in table order. A key id or text key seen
  /// twice logs an error naming it and stops the loading there (later strings are missing).
  void Awake() override;
  /// Sets the language from the system language.
  void Start() override;

  /// The text of `keyId` in the current language, or "Not found". Throws std::logic_error when
  /// no language is chosen yet.
  std::string GetByKey(std::uint32_t keyId) const;
  /// The text of the text key in the current language, or "Not found" (also when the key's id
  /// has no text in that language). Throws std::logic_error when no language is chosen yet.
  std::string GetByKey(std::string_view GetByKeyString) const;
  /// Uses Chinese for 6, 40 and 41 and English for every other code; calls the change
  /// callbacks when that is not the current language.
  void ChangeLanguage(std::int32_t local);
  /// As ChangeLanguage, with the system language.
  void SetDefualtLanguage();

  /// Adds a change callback owned by `owner`.
  void AddChangeCallback(const void* owner, std::function<void()> fn);
  /// Removes every change callback `owner` added.
  void RemoveChangeCallbacks(const void* owner);

  /// The system language as described above.
  static SystemLanguage SystemLanguageNow();
  /// Makes SystemLanguageNow answer the language of `locale` ("zh_TW", "fr"); the empty text
  /// returns to SDL and the environment. Kept for the whole program.
  static void SetSystemLanguageOverride(std::string locale);

 private:
  /// 6 for the Chinese codes, 10 for any other.
  static std::int32_t Wanted(std::int32_t code);
  void Use(std::int32_t lang);
  const std::unordered_map<std::uint32_t, std::string>& CurrentMap() const;

  std::uint64_t callbackSerial_ = 0;
};

}  // namespace skewers
