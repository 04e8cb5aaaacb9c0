// The platform console: what the log's lines look like on a terminal, in a pipe and in the
// run's log file.
//
// Log lines carry rich-text colour markup ("<color=#8A0002>[Debug]</color>add mgr : X"); the
// writers keep it, and the console renders it where the line is shown: as ANSI colour on a
// terminal (unless NO_COLOR is set or TERM is "dumb"), without the markup everywhere else.
//
//   Console::Render("<color=#0B4D00>[Info]</color>ready", false)   == "[Info]ready"
//   Console::OpenLogFile(dir)    // dir/skewers.log for this run, the two before kept beside it
//
// Supports: <color=#RGB>, #RGBA, #RRGGBB, #RRGGBBAA and the common colour names, in quotes or
// not, nested; 24-bit ANSI foreground colour (alpha is ignored). Text that is not such markup
// (a lone "<", "<b>", an unknown colour, a closing tag with nothing open) is kept as it is.
// Does not support: other rich-text tags, background colours, terminals without 24-bit colour
// (they show the nearest colour they have, or none).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace skewers {

class Console {
 public:
  /// The name of a run's log file; the two runs before it are kept as ".1" (the last) and ".2".
  static constexpr std::string_view kLogFileName = "skewers.log";

  /// `text` with its colour markup turned into ANSI escapes (`colour`) or removed.
  static std::string Render(std::string_view text, bool colour);

  /// Whether a stream gets colour: it is a terminal, NO_COLOR is unset or empty
  /// (`noColor` is its value, null when unset) and TERM is not "dumb".
  static bool ColourWanted(bool isTerminal, const char* noColor, const char* term);

  /// Writes `text` and a newline to `out`, rendered for it (ColourWanted with the stream's own
  /// terminal test and the environment at the moment of writing), and flushes it.
  static void WriteLine(std::FILE* out, std::string_view text);

  /// Starts this run's log file `dir`/skewers.log: the directory is made if it is missing, the
  /// last run's log becomes skewers.log.1 and the one before skewers.log.2 (an older .2 goes).
  /// From then on every line written through Debug, at every level, goes to it without its
  /// markup, errors and warnings marked "error: " and "warning: ". False, with the reason in
  /// `error`, when the file could not be opened; the run goes on without a log file. A file
  /// already open is closed first.
  static bool OpenLogFile(const std::filesystem::path& dir, std::string& error);
  /// Closes the log file, if one is open. Lines written after it reach only the terminal.
  static void CloseLogFile();
  /// The open log file's path; empty when none is open.
  static std::filesystem::path LogFilePath();
};

}  // namespace skewers
