/*
 * Maps a locale name to a SystemLanguage by lowering its case, unifying the separators and testing
 * its parts in turn.
 */
#include "data/SystemLanguage.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace skewers {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative char values.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

SystemLanguage LanguageOfLocale(std::string_view locale) {
  // Drop the encoding and modifier: "zh_TW.UTF-8@euro" -> "zh_TW".
  locale = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
  std::string parts = Lower(locale);
  std::replace(parts.begin(), parts.end(), '-', '_');
  const std::string language = parts.substr(0, parts.find('_'));
  if (language == "en") return SystemLanguage::English;
  if (language != "zh") return SystemLanguage::Other;
  // The rest: script and/or region, in either order SDL or the environment gives them.
  std::string rest = parts.size() > language.size() ? parts.substr(language.size() + 1) : "";
  std::size_t start = 0;
  // The first known part decides: "zh_Hans_HK" gives ChineseSimplified, as "hans" comes before
  // "hk". Unknown parts are skipped.
  while (start < rest.size()) {
    // On the last part find gives npos, so `end` becomes the size and `start` then passes it,
    // ending the loop.
    const std::size_t end = std::min(rest.find('_', start), rest.size());
    const std::string part = rest.substr(start, end - start);
    if (part == "hant" || part == "tw" || part == "hk" || part == "mo") return SystemLanguage::ChineseTraditional;
    if (part == "hans" || part == "cn" || part == "sg") return SystemLanguage::ChineseSimplified;
    start = end + 1;
  }
  return SystemLanguage::Chinese;
}

}  // namespace skewers
