// Log: the game's one way to write to the console.
//
// Every level but Error wraps the message in the console's colour markup, which is written
// unchanged; Error writes the bare text at the platform's error level. The master switch
// `useLog` silences every level, errors included (the frame-rate monitor reads it too).
//
//   Log::Test("add mgr : " + name);      Log::Error("mgr not exist : Quil.DelegateMgr");
//
// Supports: messages with a text form (strings, string views, C strings, characters, bools
// as "True"/"False", integers, floating-point numbers in their shortest exact form). Does not
// support: formatting with placeholders (callers build the text), or any other object type.
#pragma once

#include <atomic>
#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

namespace skewers {

/// The message types Log accepts.
template <class M>
concept LogMessage = std::convertible_to<const M&, std::string_view> ||
                     std::is_arithmetic_v<std::remove_cvref_t<M>>;

class Log {
 public:
  /// Master switch, true from the start: when false nothing is written at any level.
  /// Any thread may read or set it.
  static inline std::atomic<bool> useLog{true};

  /// "<color=#8A0002>[Debug]</color>{0}" at information level.
  template <LogMessage M> static void Debug(const M& msg) { Emit(Level::Debug, msg); }
  /// "<color=#0B4D00>[Info]</color>{0}" at information level.
  template <LogMessage M> static void Info(const M& msg) { Emit(Level::Info, msg); }
  /// "<color=#00628E>[Test]</color>{0}" at information level; flow tracing uses it.
  template <LogMessage M> static void Test(const M& msg) { Emit(Level::Test, msg); }
  /// "<color=#8E7000>[Warning]</color>{0}" at information level.
  template <LogMessage M> static void Warning(const M& msg) { Emit(Level::Warning, msg); }
  /// The message text alone, at error level.
  template <LogMessage M> static void Error(const M& msg) { Emit(Level::Error, msg); }

  /// The text form of a message, as the levels above write it after their prefix.
  template <LogMessage M>
  static std::string Text(const M& msg) {
    using U = std::remove_cvref_t<M>;
    if constexpr (std::convertible_to<const M&, std::string_view>) return std::string(std::string_view(msg));
    else if constexpr (std::is_same_v<U, bool>) return msg ? "True" : "False";
    else if constexpr (std::is_same_v<U, char>) return std::string(1, msg);
    else if constexpr (std::is_floating_point_v<U>) return FloatText(static_cast<double>(msg), std::is_same_v<U, float>);
    else if constexpr (std::is_signed_v<U>) return std::to_string(static_cast<long long>(msg));
    else return std::to_string(static_cast<unsigned long long>(msg));
  }

 private:
  enum class Level { Debug, Info, Test, Warning, Error };

  template <class M>
  static void Emit(Level level, const M& msg) {
    if (!useLog.load(std::memory_order_relaxed)) return;
    if constexpr (std::convertible_to<const M&, std::string_view>) Write(level, std::string_view(msg));
    else Write(level, Text(msg));
  }
  static void Write(Level level, std::string_view text);
  /// Shortest text that reads back as the same value (of a float when `single`).
  static std::string FloatText(double value, bool single);
};

}  // namespace skewers
