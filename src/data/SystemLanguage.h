// SystemLanguage: the device's language as the game counts languages, and how a locale name
// ("zh_TW.UTF-8", "en-GB", "fr") maps to it.
//
// Only Chinese and English hold strings; every Chinese form reads the Chinese texts and every
// other language the English ones (LocalizeMgr decides that).
#pragma once

#include <cstdint>
#include <string_view>

namespace skewers {

enum class SystemLanguage : std::int32_t {
  None = 0,                 ///< no language chosen yet
  Chinese = 6,              ///< Chinese with no script or region given
  English = 10,
  ChineseSimplified = 40,   ///< zh_CN, zh_SG, zh_Hans
  ChineseTraditional = 41,  ///< zh_TW, zh_HK, zh_MO, zh_Hant
  Other = 42,               ///< a language without strings of its own (French, German, "C", ...)
};

/// The language a locale name stands for: the language part before '_', '-', '.' or '@'
/// (any case), then for Chinese the script ("Hans", "Hant") or the region. The empty name, "C"
/// and "POSIX" give Other.
SystemLanguage LanguageOfLocale(std::string_view locale);

}  // namespace skewers
