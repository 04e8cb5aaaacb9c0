// Record JSON: records written to and read from one-line JSON through their Reflect field list.
//
//   PlayerData p;  std::string text = RecordJson::Write(p);
//   // {"_id":0,"currentLevel":0,"maxLevel":0,"coin":0,"isAudioOn":false,...}
//   std::string error;  if (!RecordJson::Read(text, p, error)) Log::Error(error);
//
// The form: one JSON object on one line with no whitespace between tokens; the keys are the
// field names as the Reflect member lists them, in that order, each once (a record's id field
// is listed as "_id", so it comes first where the record lists it first). Integers and enums
// are JSON numbers; 32-bit floats are written in the shortest form that reads back as the same
// float (9.81, not 9.8100004196167), doubles likewise; booleans are true and false; strings
// are JSON strings (UTF-8 kept as it is, control characters and quotes escaped, bytes that are
// not UTF-8 written as U+FFFD); lists are JSON arrays; nested records are JSON objects;
// Vector2, Vector3 and Color are objects with the keys x, y(, z) and r, g, b, a.
//
// Reading sets the fields whose keys the text holds: a missing key leaves its field as it was
// (as constructed, when the caller passes a new record), a key the record does not list is
// ignored, a list takes the length of its array. A value of the wrong kind (a string for an
// integer, 3000000000 for a 32-bit integer, 1.5 for an integer) or text that is not JSON is
// refused with an error that names the field and the problem, and the record is left
// unchanged when its type can be copied.
//
// Supports: every field kind of Reflect.h except references. Does not support: Ref fields (a
// reference means nothing outside its scene; they are neither written nor read), infinities and
// NaN (written as null, as JSON has no such numbers; null reads back into a float as NaN),
// keeping the sign of -0 (it reads back as 0).
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/scene/Reflect.h"

namespace skewers::RecordJson {

namespace internal {
/// Appends the one-line JSON of `record` to `out`.
void WriteRecord(RecordField& record, std::string& out);
/// Parses `text`; on success sets `value` and returns true, otherwise writes `error`.
bool Parse(std::string_view text, nlohmann::json& value, std::string& error);
/// Reads `record`'s fields from `value`, which must be a JSON object.
bool ReadRecord(const nlohmann::json& value, RecordField& record, std::string& error);
/// Parses `text` and reads `record` from it.
bool ReadText(std::string_view text, RecordField& record, std::string& error);

template <class T>
concept Record = requires(T& t, Reflector& r) { t.Reflect(r); };

/// Runs `read` on a copy of `record` and keeps the copy only when it succeeds, so a refused
/// text changes nothing; types that cannot be copied are read in place.
template <class T, class F>
bool ReadAtomically(T& record, F&& read) {
  if constexpr (std::is_copy_constructible_v<T> && std::is_move_assignable_v<T>) {
    T copy = record;
    skewers::detail::RecordFieldOf<T> access(copy);
    if (!read(access)) return false;
    record = std::move(copy);
    return true;
  } else {
    skewers::detail::RecordFieldOf<T> access(record);
    return read(access);
  }
}
}  // namespace internal

/// The one-line JSON text of `record`. Never fails.
template <internal::Record T>
std::string Write(T& record) {
  std::string out;
  skewers::detail::RecordFieldOf<T> access(record);
  internal::WriteRecord(access, out);
  return out;
}

/// Reads `record`'s fields from the JSON text `text`. False, with `error` saying where and
/// what the fault is, when the text is not a JSON object or a value does not fit its field;
/// the record is then unchanged (if its type can be copied).
template <internal::Record T>
bool Read(std::string_view text, T& record, std::string& error) {
  return internal::ReadAtomically(record, [&](RecordField& access) { return internal::ReadText(text, access, error); });
}

/// As Read, from an already parsed JSON value (one element of a larger document).
template <internal::Record T>
bool ReadValue(const nlohmann::json& value, T& record, std::string& error) {
  return internal::ReadAtomically(record,
                                  [&](RecordField& access) { return internal::ReadRecord(value, access, error); });
}

}  // namespace skewers::RecordJson
