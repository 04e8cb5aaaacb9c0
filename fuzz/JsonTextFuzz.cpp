// The shared JSON reader: any bytes parse or are refused with a cause, never an exception or a
// crash; what is accepted is nested no deeper than the limit, and writes back to text that
// reads again to the same value; an excerpt of it is never longer than asked.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/base/JsonText.h"

namespace {
std::size_t Depth(const nlohmann::json& j) {
  std::size_t deepest = 0;
  if (j.is_structured())
    for (const auto& child : j) deepest = std::max(deepest, Depth(child));
  return j.is_structured() ? deepest + 1 : 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  nlohmann::json value;
  skewers::JsonText::Fault fault;
  if (!skewers::JsonText::Parse(text, value, fault)) {
    if (fault.cause.empty() || fault.Text().empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (Depth(value) > skewers::JsonText::kMaxDepth) std::abort();
  if (skewers::JsonText::Excerpt(value).size() > 40) std::abort();
  nlohmann::json again;
  if (!skewers::JsonText::Parse(value.dump(), again, fault) || again != value) std::abort();
  nlohmann::ordered_json ordered;
  if (!skewers::JsonText::Parse(text, ordered, fault)) std::abort();  // both forms accept the same texts
  return 0;
}
