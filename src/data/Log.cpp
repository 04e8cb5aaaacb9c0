/*
 * Builds the console line for a message: Write joins a colour prefix to the text and hands it to
 * the platform's Debug, and FloatText supplies the text of floating-point values. Emit tests
 * useLog before calling Write.
 */
#include "data/Log.h"

#include <charconv>

#include "platform/base/Debug.h"

namespace skewers {

void Log::Write(Level level, std::string_view text) {
  std::string_view prefix;
  switch (level) {
    case Level::Debug: prefix = "<color=#8A0002>[Debug]</color>"; break;
    case Level::Info: prefix = "<color=#0B4D00>[Info]</color>"; break;
    case Level::Test: prefix = "<color=#00628E>[Test]</color>"; break;
    case Level::Warning: prefix = "<color=#8E7000>[Warning]</color>"; break;
    case Level::Error: ::skewers::Debug::Write(LogLevel::Error, text); return;
  }
  std::string line;
  line.reserve(prefix.size() + text.size());
  line.append(prefix).append(text);
  ::skewers::Debug::Write(LogLevel::Info, line);
}

std::string Log::FloatText(double value, bool single) {
  char buffer[64];
  // Narrowing to float first keeps the text short: 0.1f gives "0.1", while its double value would
  // give "0.10000000149011612".
  const auto result = single ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value))
                             : std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace skewers
