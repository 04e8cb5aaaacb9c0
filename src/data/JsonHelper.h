// JsonHelper: JSON for any type the general-purpose mapper (nlohmann-json) can convert, with
// the same four operations as JsonHelper3, plus reading by a runtime type.
//
//   struct Score { int best; };  NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Score, best)
//   std::string text = JsonHelper::ToJson(score);              // {"best":3}
//   JsonHelper::RegisterType<Score>();  std::any s = JsonHelper::FromJson(typeInfo, text);
//
// A type with nlohmann-json's to_json/from_json goes through them; a record with a Reflect
// member and no such functions goes through RecordJson (the form JsonHelper3 writes). Text is
// compact (no whitespace). A type read by FromJson(type, str) must have been registered with
// RegisterType, as C++ cannot make an object from a type name by itself.
//
// Supports: whatever nlohmann-json maps (standard containers, numbers, strings, user types
// with to_json/from_json), reflected records. Does not support: shortest 32-bit float text for
// mapped types (floats are written as doubles there; reflected records keep their form).
#pragma once

#include <any>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/JsonHelper3.h"
#include "data/Log.h"
#include "platform/base/TypeInfo.h"
#include "platform/storage/RecordJson.h"

namespace skewers {

namespace detail {
template <class T>
concept NlohmannMapped = requires(nlohmann::json& j, const T& t, T& out) {
  nlohmann::to_json(j, t);
  nlohmann::from_json(std::as_const(j), out);
};
}  // namespace detail

class JsonHelper {
 public:
  /// Compact JSON text of `obj`.
  template <class T>
  static std::string ToJson(const T& obj) {
    if constexpr (detail::NlohmannMapped<T>) {
      return nlohmann::json(obj).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } else {
      T copy(obj);
      return RecordJson::Write(copy);
    }
  }

  /// Reads a T from `str`; then gives the T its OnAfterDeserialize notice if it has one. No
  /// object for the empty text; no object, with `error` set, for text that is not a T.
  template <class T>
  static std::optional<T> FromJson(std::string_view str, std::string& error) {
    error.clear();
    if (str.empty()) return std::nullopt;
    if constexpr (detail::NlohmannMapped<T>) {
      nlohmann::json value;
      if (!RecordJson::internal::Parse(str, value, error)) return std::nullopt;
      try {
        T obj = value.get<T>();
        if constexpr (detail::AfterDeserializeNotice<T>) obj.OnAfterDeserialize();
        return obj;
      } catch (const nlohmann::json::exception& e) {
        error = e.what();
        return std::nullopt;
      }
    } else {
      return JsonHelper3::FromJson<T>(str, error);
    }
  }
  /// As above, logging at error level what is wrong with text that is not a T.
  template <class T>
  static std::optional<T> FromJson(std::string_view str) {
    std::string error;
    std::optional<T> obj = FromJson<T>(str, error);
    if (!error.empty()) Log::Error("JsonHelper.FromJson<" + detail::RecordTypeName<T>() + ">: " + error);
    return obj;
  }

  /// Splits `value` at every character of `toSplit`, drops the empty pieces and reads each
  /// remaining piece with FromJson, in order; a piece that is not a T is logged and left out.
  template <class T>
  static std::vector<T> FromJsonArr(std::string_view value, std::string_view toSplit) {
    return detail::ReadPieces<T>(value, toSplit, "JsonHelper",
                                 [](std::string_view piece, std::string& error) { return FromJson<T>(piece, error); });
  }

  /// A deep copy of `t`, read back from its JSON text.
  template <class T>
  static T Clone(const T& t) {
    std::string error;
    std::optional<T> copy = FromJson<T>(ToJson(t), error);
    if (!copy) {
      Log::Error("JsonHelper.Clone<" + detail::RecordTypeName<T>() + ">: " + error);
      return T{};
    }
    return std::move(*copy);
  }

  /// Lets FromJson(type, str) read T; `T::StaticType()` names it. Registering twice is harmless.
  template <class T>
  static void RegisterType() {
    Register(T::StaticType(), [](std::string_view str, std::string& error) -> std::any {
      std::optional<T> obj = FromJson<T>(str, error);
      return obj ? std::any(std::move(*obj)) : std::any();
    });
  }

  /// Reads an object of the registered type `type` from `str`; the std::any holds a T (the
  /// registered type) or is empty when the text is empty, is not that type's JSON (logged), or
  /// the type was never registered (logged).
  static std::any FromJson(const TypeInfo& type, std::string_view str);

 private:
  using Reader = std::any (*)(std::string_view, std::string&);
  static void Register(const TypeInfo& type, Reader reader);
};

}  // namespace skewers
