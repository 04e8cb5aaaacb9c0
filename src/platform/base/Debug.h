// The platform log: every line the program writes goes through here, so tests can capture
// it, the command line can choose how much reaches the terminal, and the run's log file
// (Console::OpenLogFile) gets all of it.
//
//   Debug::Log("add mgr : X");        // a trace line: the terminal shows it at --log-level info
//   Debug::LogError("cannot ...");    // shown unless the terminal level is none
//   Debug::Notice("3 levels won");    // the program's own result line, shown like an error
//
// Supports: three levels (information, warning, error) and notices (the program's own
// messages to the person running it: shown at every terminal level but none, on stdout), a
// minimum level for the terminal, any number of extra sinks (a test's capture, the log file).
// Lines keep their colour markup: the terminal shows them through the Console, which renders
// it; sinks receive them as written. Does not support: formatting (callers pass finished text).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace skewers {

/// Platform log levels, from least to most severe; then Notice, which is not a severity but
/// the program speaking to its user, and None, which as a terminal level shows nothing.
enum class LogLevel { Info = 0, Warning = 1, Error = 2, Notice = 3, None = 4 };

/// Parses "info", "warning", "error" or "none"; false for anything else ("notice" is a kind
/// of line, not a level to choose).
bool ParseLogLevel(std::string_view text, LogLevel& level);

class Debug {
 public:
  using Sink = std::function<void(LogLevel, const std::string&)>;

  /// Writes one line at information level.
  static void Log(std::string_view text) { Write(LogLevel::Info, text); }
  static void LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void LogError(std::string_view text) { Write(LogLevel::Error, text); }
  /// Writes one of the program's own result lines ("the demo ran 600 frames"): the terminal
  /// shows it at every level but none.
  static void Notice(std::string_view text) { Write(LogLevel::Notice, text); }
  /// Writes `text` at `level` (not None). Errors go to stderr, everything else to stdout.
  static void Write(LogLevel level, std::string_view text);

  /// Lines below this level are not printed to the terminal (sinks still see every line).
  /// Information until set; the game sets it from its --log-level flag.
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
