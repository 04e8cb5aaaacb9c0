// JsonHelper3: the save store's JSON, the one-line record form of RecordJson.
//
//   std::string text = JsonHelper3::ToJson(player);
//   std::optional<PlayerData> back = JsonHelper3::FromJson<PlayerData>(text);
//
// A record here is any type with a `Reflect(Reflector&)` member (see platform/Reflect.h). A
// record that wants to finish its set-up after being read declares `void OnAfterDeserialize()`;
// FromJson calls it once the fields are read.
//
// Supports: one record, a list of records in one text split at given characters, deep copies.
// Does not support: references inside records (RecordJson leaves them out).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/Log.h"
#include "platform/base/TypeInfo.h"
#include "platform/storage/RecordJson.h"

namespace skewers {

namespace detail {
template <class T>
concept AfterDeserializeNotice = requires(T& t) { t.OnAfterDeserialize(); };

/// The name a record type goes by in error texts.
template <class T>
std::string RecordTypeName() {
  if constexpr (HasStaticType<T>) return std::string(T::StaticType().fullName);
  else return "record";
}

/// Splits `value` at every character of `separators`, dropping empty pieces.
std::vector<std::string_view> SplitAtAny(std::string_view value, std::string_view separators);

/// Splits `value` at every character of `toSplit`, drops the empty pieces and reads each
/// remaining one with `read(piece, error)` (an optional T), in order; a piece that cannot be
/// read is logged at error level as "<who>.FromJsonArr<T>: piece N left out: ..." and skipped.
template <class T, class Read>
std::vector<T> ReadPieces(std::string_view value, std::string_view toSplit, std::string_view who, Read&& read) {
  std::vector<T> out;
  int position = 0;
  for (std::string_view piece : SplitAtAny(value, toSplit)) {
    std::string error;
    if (std::optional<T> item = read(piece, error)) {
      out.push_back(std::move(*item));
    } else {
      Log::Error(std::string(who) + ".FromJsonArr<" + RecordTypeName<T>() + ">: piece " + std::to_string(position) +
                 " left out: " + error);
    }
    ++position;
  }
  return out;
}
}  // namespace detail

class JsonHelper3 {
 public:
  /// The record's JSON text: one line, keys in field order, no whitespace.
  template <class T>
  static std::string ToJson(T& obj) {
    return RecordJson::Write(obj);
  }
  /// As above for a record the caller cannot change (it is copied first).
  template <class T>
  static std::string ToJson(const T& obj) {
    T copy(obj);
    return RecordJson::Write(copy);
  }

  /// Reads a T from `str`, starting from a newly constructed T; then gives the T its
  /// OnAfterDeserialize notice if it has one. No record for the empty text (what a failed
  /// decoding leaves) or for text that is not the JSON of a T; the latter is written to
  /// `error`.
  template <class T>
  static std::optional<T> FromJson(std::string_view str, std::string& error) {
    error.clear();
    if (str.empty()) return std::nullopt;
    T record{};
    if (!RecordJson::Read(str, record, error)) return std::nullopt;
    if constexpr (detail::AfterDeserializeNotice<T>) record.OnAfterDeserialize();
    return record;
  }
  /// As above, logging at error level what is wrong with text that is not the JSON of a T.
  template <class T>
  static std::optional<T> FromJson(std::string_view str) {
    std::string error;
    std::optional<T> record = FromJson<T>(str, error);
    if (!error.empty()) Log::Error("JsonHelper3.FromJson<" + detail::RecordTypeName<T>() + ">: " + error);
    return record;
  }

  /// Splits `value` at every character of `toSplit`, drops the empty pieces and reads each
  /// remaining piece with FromJson, in order. A piece that is not the JSON of a T is logged
  /// at error level with its position and left out.
  template <class T>
  static std::vector<T> FromJsonArr(std::string_view value, std::string_view toSplit) {
    return detail::ReadPieces<T>(value, toSplit, "JsonHelper3",
                                 [](std::string_view piece, std::string& error) { return FromJson<T>(piece, error); });
  }

  /// A deep copy of `t`: the record read back from its JSON text, sharing nothing with it.
  template <class T>
  static T Clone(const T& t) {
    T copy(t);
    const std::string text = RecordJson::Write(copy);
    T clone{};
    std::string error;
    if (!RecordJson::Read(text, clone, error)) Log::Error("JsonHelper3.Clone<" + detail::RecordTypeName<T>() + ">: " + error);
    if constexpr (detail::AfterDeserializeNotice<T>) clone.OnAfterDeserialize();
    return clone;
  }
};

}  // namespace skewers
