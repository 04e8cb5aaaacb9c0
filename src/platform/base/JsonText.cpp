// Why a SAX builder of our own rather than json::parse. The library's parse raises two kinds
// of error: parse errors, with a position, and an out-of-range error for a number that does
// not fit a double, without one; a reader that catches only the first ends the program on
// "1e400". Through the SAX interface every fault arrives as one call with the byte offset, the
// token and the library's exception, and nothing is thrown. The builder also stops at the first
// container nested deeper than the limit, so no reader (nor the library's own recursive dump
// and copy) ever meets a value deep enough to overflow the stack. The library's parser itself
// keeps its nesting on the heap, so the text is never walked recursively.
#include "platform/base/JsonText.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace skewers::JsonText {
namespace {

/// 1-based line and column of the byte just before `offset` (the last byte the fault read).
void Locate(std::string_view text, std::size_t offset, Fault& fault) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  fault.line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t lineStart = before.rfind('\n');
  fault.column = offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1);
  if (fault.column == 0) fault.column = 1;
}

/// The offset just past the first '[' or '{' that opens a level deeper than `maxDepth`, outside
/// strings; 0 when there is none.
std::size_t TooDeepAt(std::string_view text, std::size_t maxDepth) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i + 1;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return 0;
}

/// The library's message without its "[json.exception.parse_error.101] " tag and, for a parse
/// error, without its own "parse error at line 1, column 5: " (the fault has the position).
std::string CauseOf(const nlohmann::json::exception& e, const std::string& lastToken) {
  std::string what = e.what();
  if (what.starts_with("[json.exception"))
    if (const auto close = what.find("] "); close != std::string::npos) what.erase(0, close + 2);
  if (what.starts_with("parse error"))
    if (const auto colon = what.find(": "); colon != std::string::npos) what.erase(0, colon + 2);
  // The token is quoted whole: a thousand-digit number or a long broken string is cut.
  if (lastToken.size() > 40)
    if (const auto at = what.find(lastToken); at != std::string::npos) what.replace(at, lastToken.size(), Prefix(lastToken));
  return what;
}

/// Builds the value as the library's own DOM parser does, stopping at the first container
/// that would be nested deeper than the limit.
template <class BasicJson>
class Builder {
 public:
  using Integer = typename BasicJson::number_integer_t;
  using Unsigned = typename BasicJson::number_unsigned_t;
  using Float = typename BasicJson::number_float_t;
  using String = typename BasicJson::string_t;
  using Binary = typename BasicJson::binary_t;
  using Array = typename BasicJson::array_t;

  Builder(BasicJson& root, std::size_t maxDepth) : root_(root), maxDepth_(maxDepth) {}

  bool null() { return Add(nullptr); }
  bool boolean(bool v) { return Add(v); }
  bool number_integer(Integer v) { return Add(v); }
  bool number_unsigned(Unsigned v) { return Add(v); }
  bool number_float(Float v, const String&) { return Add(v); }
  bool string(String& v) { return Add(std::move(v)); }
  bool binary(Binary& v) { return Add(BasicJson::binary(std::move(v))); }
  bool start_object(std::size_t) { return Open(nlohmann::json::value_t::object); }
  bool start_array(std::size_t) { return Open(nlohmann::json::value_t::array); }
  bool key(String& k) {
    slot_ = &(*open_.back())[k];  // a repeated key: the later value wins, as in the library
    return true;
  }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::json::exception& e) {
    failed = true;
    errorOffset = position;
    cause = CauseOf(e, lastToken);
    return false;
  }

  bool failed = false;
  bool tooDeep = false;
  std::size_t errorOffset = 0;
  std::string cause;

 private:
  template <class V>
  BasicJson* Place(V&& v) {
    if (open_.empty()) {
      root_ = BasicJson(std::forward<V>(v));
      return &root_;
    }
    BasicJson* top = open_.back();
    if (top->is_array()) {
      Array& array = top->template get_ref<Array&>();
      array.emplace_back(std::forward<V>(v));
      return &array.back();
    }
    *slot_ = BasicJson(std::forward<V>(v));
    return slot_;
  }
  template <class V>
  bool Add(V&& v) {
    Place(std::forward<V>(v));
    return true;
  }
  bool Open(nlohmann::json::value_t type) {
    if (open_.size() >= maxDepth_) {
      tooDeep = true;
      return false;
    }
    open_.push_back(Place(type));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  BasicJson& root_;
  std::size_t maxDepth_;
  std::vector<BasicJson*> open_;  // the containers being filled, outermost first
  BasicJson* slot_ = nullptr;     // the member of the open object that the next value fills
};

template <class BasicJson>
bool ParseAny(std::string_view text, BasicJson& out, Fault& fault, std::size_t maxDepth) {
  fault = Fault{};
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    fault.cause = "the text is empty";
    return false;
  }
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    // The library ends the text at a NUL byte and would ignore everything after it.
    fault.cause = "a NUL byte (JSON text holds none)";
    Locate(text, nul + 1, fault);
    return false;
  }
  BasicJson value;
  Builder<BasicJson> builder(value, maxDepth);
  const bool ok = BasicJson::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true);
  if (ok && !builder.failed) {
    out = std::move(value);
    return true;
  }
  if (builder.tooDeep) {
    fault.cause = "objects and arrays nested deeper than " + std::to_string(maxDepth) + " levels";
    Locate(text, TooDeepAt(text, maxDepth), fault);
  } else {
    fault.cause = builder.cause.empty() ? std::string("not JSON") : builder.cause;
    Locate(text, builder.errorOffset, fault);
  }
  return false;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

template <class BasicJson>
void Render(const BasicJson& j, std::string& out, std::size_t budget) {
  if (out.size() > budget) return;
  switch (j.type()) {
    case nlohmann::json::value_t::object: {
      out.push_back('{');
      bool first = true;
      for (auto it = j.begin(); it != j.end() && out.size() <= budget; ++it) {
        if (!first) out.push_back(',');
        first = false;
        out += BasicJson(Prefix(it.key(), budget)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        out.push_back(':');
        Render(it.value(), out, budget);
      }
      out.push_back('}');
      return;
    }
    case nlohmann::json::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (auto it = j.begin(); it != j.end() && out.size() <= budget; ++it) {
        if (!first) out.push_back(',');
        first = false;
        Render(*it, out, budget);
      }
      out.push_back(']');
      return;
    }
    case nlohmann::json::value_t::string: {
      const auto& s = j.template get_ref<const typename BasicJson::string_t&>();
      out += BasicJson(Prefix(s, budget)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      return;
    }
    default: out += j.dump(); return;  // a number, a boolean or null: a few bytes
  }
}

template <class BasicJson>
std::string ExcerptAny(const BasicJson& value, std::size_t limit) {
  std::string text;
  Render(value, text, limit);
  return Prefix(text, limit);
}

}  // namespace

std::string Fault::Position() const {
  if (line == 0) return {};
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string Fault::Text() const {
  const std::string where = Position();
  return "not valid JSON: " + cause + (where.empty() ? "" : " (" + where + ")");
}

bool Parse(std::string_view text, nlohmann::json& out, Fault& fault, std::size_t maxDepth) {
  return ParseAny(text, out, fault, maxDepth);
}

bool Parse(std::string_view text, nlohmann::ordered_json& out, Fault& fault, std::size_t maxDepth) {
  return ParseAny(text, out, fault, maxDepth);
}

bool Parse(std::string_view text, nlohmann::json& out, std::string& error) {
  Fault fault;
  if (ParseAny(text, out, fault, kMaxDepth)) return true;
  error = fault.Text();
  return false;
}

std::string Prefix(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::size_t cut = limit >= 3 ? limit - 3 : 0;
  while (cut > 0 && IsContinuationByte(text[cut])) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

std::string Excerpt(const nlohmann::json& value, std::size_t limit) { return ExcerptAny(value, limit); }
std::string Excerpt(const nlohmann::ordered_json& value, std::size_t limit) { return ExcerptAny(value, limit); }

namespace {

template <class BasicJson>
bool DoubleOf(const BasicJson& j, double& out) {
  if (!j.is_number()) return false;
  const double v = j.template get<double>();
  if (!std::isfinite(v)) return false;  // only a value made by code can be; parsed ones never are
  out = v;
  return true;
}

template <class BasicJson>
bool FloatOf(const BasicJson& j, float& out) {
  double v = 0;
  if (!DoubleOf(j, v)) return false;
  // Numbers up to half a unit in the last place above the largest float round to it.
  constexpr double kFloatLimit = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
  if (std::fabs(v) >= kFloatLimit) return false;
  out = static_cast<float>(v);
  return true;
}

template <class BasicJson>
bool SignedOf(const BasicJson& j, std::int64_t lowest, std::int64_t highest, std::int64_t& out) {
  if (j.is_number_unsigned()) {
    const auto v = j.template get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(highest)) return false;
    out = static_cast<std::int64_t>(v);
    return true;
  }
  if (!j.is_number_integer()) return false;
  const auto v = j.template get<std::int64_t>();
  if (v < lowest || v > highest) return false;
  out = v;
  return true;
}

template <class BasicJson>
bool UnsignedOf(const BasicJson& j, std::uint64_t highest, std::uint64_t& out) {
  if (j.is_number_unsigned()) {
    const auto v = j.template get<std::uint64_t>();
    if (v > highest) return false;
    out = v;
    return true;
  }
  if (!j.is_number_integer()) return false;
  const auto v = j.template get<std::int64_t>();
  if (v < 0 || static_cast<std::uint64_t>(v) > highest) return false;
  out = static_cast<std::uint64_t>(v);
  return true;
}

}  // namespace

bool ToDouble(const nlohmann::json& j, double& out) { return DoubleOf(j, out); }
bool ToDouble(const nlohmann::ordered_json& j, double& out) { return DoubleOf(j, out); }
bool ToFloat(const nlohmann::json& j, float& out) { return FloatOf(j, out); }
bool ToFloat(const nlohmann::ordered_json& j, float& out) { return FloatOf(j, out); }

namespace internal {

bool ToSigned(const nlohmann::json& j, std::int64_t lowest, std::int64_t highest, std::int64_t& out) {
  return SignedOf(j, lowest, highest, out);
}
bool ToSigned(const nlohmann::ordered_json& j, std::int64_t lowest, std::int64_t highest, std::int64_t& out) {
  return SignedOf(j, lowest, highest, out);
}
bool ToUnsigned(const nlohmann::json& j, std::uint64_t highest, std::uint64_t& out) { return UnsignedOf(j, highest, out); }
bool ToUnsigned(const nlohmann::ordered_json& j, std::uint64_t highest, std::uint64_t& out) {
  return UnsignedOf(j, highest, out);
}

}  // namespace internal
}  // namespace skewers::JsonText
