// The engine console: every line the program writes goes through here, so tests can capture
// it and the command line can choose how much reaches the terminal.
//
// Supports: three levels (information, warning, error), a minimum level for the terminal,
// any number of extra sinks (a test's capture, a file). Does not support: formatting (callers
// pass finished text) or rich-text rendering (colour markup is written unchanged).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace skewers {

/// Platform log levels, from least to most severe.
enum class LogLevel { Info = 0, Warning = 1, Error = 2, None = 3 };

/// Parses "info", "warning", "error" or "none"; false for anything else.
bool ParseLogLevel(std::string_view text, LogLevel& level);

class Debug {
 public:
  using Sink = std::function<void(LogLevel, const std::string&)>;

  /// Writes one line at information level.
  static void Log(std::string_view text) { Write(LogLevel::Info, text); }
  static void LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void LogError(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  /// Lines below this level are not printed to the terminal (sinks still see every line).
  static void SetTerminalLevel(LogLevel level);
  static LogLevel TerminalLevel();

  /// Adds a sink; returns an id for RemoveSink. Sinks run on the writing thread.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
};

/// Collects every line written while it lives; for tests. Lines still reach the terminal.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& Lines() const { return lines_; }
  /// True when some line's text equals `text` exactly.
  bool Has(std::string_view text) const;
  /// True when some line at `level` contains `part`.
  bool Contains(std::string_view part, LogLevel level) const;
  bool Contains(std::string_view part) const;
  /// Number of lines whose text equals `text`.
  int Count(std::string_view text) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<Line> lines_;
  int sinkId_;
};

}  // namespace skewers
