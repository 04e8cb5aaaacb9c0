/*
 * Cuts text into non-empty pieces for the FromJsonArr functions; the pieces are views into the
 * caller's text, which must outlive them.
 */
#include "data/JsonHelper3.h"

namespace skewers::detail {

std::vector<std::string_view> SplitAtAny(std::string_view value, std::string_view separators) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // With ";" as separator, "a;;b" gives "a" and "b": the empty range at 2 is skipped.
  while (start <= value.size()) {
    std::size_t end = separators.empty() ? std::string_view::npos : value.find_first_of(separators, start);
    if (end == std::string_view::npos) end = value.size();
    if (end > start) pieces.push_back(value.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

}  // namespace skewers::detail
