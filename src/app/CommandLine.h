// The game's command-line flags. Parsing never exits: it returns the options or an error text
// naming the flag at fault, and main decides.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Debug.h"

namespace skewers {

struct CommandLine {
  /// No window: the virtual clock and SDL's software renderer on a surface.
  bool headless = false;
  /// Stop after this many frames; unset runs until the window closes or a signal arrives.
  std::optional<std::int64_t> frames;
  LogLevel logLevel = LogLevel::Info;
  /// The scene to start, a resource path below the asset root.
  std::string scene = "scenes/Start";
  /// The asset root; empty for the one the build knows.
  std::string assets;
  bool help = false;

  /// Parses argv[1..]. On a bad flag returns nothing and sets `error` to a line naming it.
  static std::optional<CommandLine> Parse(const std::vector<std::string>& args, std::string& error);
  static const char* Usage();
};

}  // namespace skewers
