// JsonText: JSON text from outside the program (an asset, a stored record, the settings file, a
// line of the analytics outbox) read into a nlohmann-json value, refusing everything that would
// otherwise end the program or pass unnoticed.
//
//   nlohmann::json doc;  JsonText::Fault fault;
//   if (!JsonText::Parse(bytes, doc, fault)) Debug::LogError(file + ": " + fault.Text());
//   // "levels/L3.json: not valid JSON: number overflow parsing '1e400' (line 4, column 21)"
//
// Refused, each with its cause and the line and column where it lies: text that is not JSON,
// a number too large for a double (1e400, a thousand-digit literal: the library raises an
// out-of-range error there, not a parse error), objects and arrays nested deeper than
// kMaxDepth, any byte after the value (the library stops at a NUL byte and would ignore what
// follows it, so a NUL anywhere is refused), and empty text. Nothing is thrown.
//
// The number helpers take a parsed value into a C++ number only when it fits: a float is
// finite and within float range, an integer is an integer within the type's range.
//
// Supports: nlohmann::json and nlohmann::ordered_json, UTF-8 text (a leading byte order mark
// is skipped, as the library does). Does not support: comments, JSON5, binary formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>

namespace skewers::JsonText {

/// Objects and arrays nested deeper than this are refused before they are built. A level is
/// about ten deep (scene, roots, object, children, object, components, fields, list, record);
/// 128 is far beyond any real file and keeps every reader's recursion short.
inline constexpr std::size_t kMaxDepth = 128;

/// Why a text was refused, and where.
struct Fault {
  /// What is wrong, without the position: "number overflow parsing '1e400'". A quoted piece
  /// of the text is cut to a short prefix.
  std::string cause;
  /// 1-based line and column (in bytes) of the fault; 0 when the text is empty.
  std::size_t line = 0;
  std::size_t column = 0;

  /// "line 4, column 21", or empty when there is no position.
  std::string Position() const;
  /// "not valid JSON: <cause> (line 4, column 21)": the text every reader reports.
  std::string Text() const;
};

/// Parses the whole of `text` into `out`; false with `fault` set when it is refused (see
/// above), `out` then unchanged.
bool Parse(std::string_view text, nlohmann::json& out, Fault& fault, std::size_t maxDepth = kMaxDepth);
bool Parse(std::string_view text, nlohmann::ordered_json& out, Fault& fault, std::size_t maxDepth = kMaxDepth);
/// As above with the fault's Text() in `error`.
bool Parse(std::string_view text, nlohmann::json& out, std::string& error);

/// A short rendering of a value for messages: its text cut at `limit` bytes on a character
/// boundary ("..." marks the cut). Only as much of the value is rendered as is shown, so a
/// huge or deep value costs no more than a small one.
std::string Excerpt(const nlohmann::json& value, std::size_t limit = 40);
std::string Excerpt(const nlohmann::ordered_json& value, std::size_t limit = 40);
/// `text` cut at `limit` bytes on a character boundary, "..." marking the cut.
std::string Prefix(std::string_view text, std::size_t limit = 40);

/// The value as a float: false when it is not a number, or beyond float range (numbers up to
/// half a unit in the last place above the largest float still round to it).
bool ToFloat(const nlohmann::json& j, float& out);
bool ToFloat(const nlohmann::ordered_json& j, float& out);
/// The value as a double: false when it is not a finite number.
bool ToDouble(const nlohmann::json& j, double& out);
bool ToDouble(const nlohmann::ordered_json& j, double& out);

namespace internal {
bool ToSigned(const nlohmann::json& j, std::int64_t lowest, std::int64_t highest, std::int64_t& out);
bool ToSigned(const nlohmann::ordered_json& j, std::int64_t lowest, std::int64_t highest, std::int64_t& out);
bool ToUnsigned(const nlohmann::json& j, std::uint64_t highest, std::uint64_t& out);
bool ToUnsigned(const nlohmann::ordered_json& j, std::uint64_t highest, std::uint64_t& out);
}  // namespace internal

/// The value as an integer of type Int: false when it is not an integer (1.5 is not; 2.0 is
/// not either: JSON integers have no point), or beyond Int's range.
template <class Int, class BasicJson>
bool ToInteger(const BasicJson& j, Int& out) {
  static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>);
  using Limits = std::numeric_limits<Int>;
  if constexpr (std::is_signed_v<Int>) {
    std::int64_t v = 0;
    if (!internal::ToSigned(j, Limits::min(), Limits::max(), v)) return false;
    out = static_cast<Int>(v);
  } else {
    std::uint64_t v = 0;
    if (!internal::ToUnsigned(j, Limits::max(), v)) return false;
    out = static_cast<Int>(v);
  }
  return true;
}

}  // namespace skewers::JsonText
