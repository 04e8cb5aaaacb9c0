// The game's command-line flags. Parsing never exits: it returns the options or an error text
// naming the flag at fault, and main decides.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Debug.h"

namespace skewers {

struct CommandLine {
  /// No window: the virtual clock and SDL's software renderer on a surface. A run with no
  /// display (neither DISPLAY nor WAYLAND_DISPLAY set) is headless whatever this says.
  bool headless = false;
  /// Stop after this many frames; unset runs until the window closes or a signal arrives.
  std::optional<std::int64_t> frames;
  /// The least severe level the terminal shows: errors and the program's notices unless told.
  /// The run's log file gets every level whatever this says.
  LogLevel logLevel = LogLevel::Error;
  /// The scene to start, a resource path below the asset root.
  std::string scene = "scenes/Start";
  /// A window type string to open once start-up has run, as the game opens windows; empty for
  /// none. Lets a designer look at a window without playing up to it.
  std::string window;
  /// The asset root; empty for the one the build knows.
  std::string assets;
  /// The data directory (store.db, settings.json, the analytics outbox); empty for the default.
  std::string dataDir;
  /// The state directory, where each run's log file is kept; empty for the default.
  std::string stateDir;
  /// Play as if the system language were this locale ("zh_TW", "en", "fr"); empty: the system's.
  std::string lang;
  /// Answer every rate dialog with this code ("0", "1", "2"; empty dismisses) instead of
  /// showing it. Headless runs without the flag dismiss every dialog.
  std::optional<std::string> rateAnswer;
  /// Start this level (an index of the level tables) right after start-up; unset: wait for the
  /// game to start one.
  std::optional<std::int32_t> level;
  /// Let the autoplay player play the game, tapping as a player does (autoplay/AutoPlayer.h).
  bool autoplay = false;
  /// With --autoplay: stop after this many plays (a play is one level to its win or its loss);
  /// unset plays on until the window closes.
  std::optional<std::int32_t> levels;
  /// With --autoplay: the folder that gets a screenshot at the start and the end of every play;
  /// empty for none.
  std::string shots;
  /// Testers' switch: the level loader's isFaxing, so that the settings screen also opens the
  /// level-jump panel.
  bool levelJump = false;
  /// End the run right after the first frame that shows the main menu has been presented,
  /// with the line "skewers: main menu presented at frame N" (for the start-up benchmark).
  bool untilMenu = false;
  /// The seed of every random draw of the run; unset: one from the system, written to the log.
  std::optional<std::uint64_t> seed;
  /// Write frame `screenshotFrame` as a PNG to this file; empty for no screenshot.
  std::string screenshot;
  /// The frame (Time::frameCount, the first frame is 1) the screenshot shows.
  std::int64_t screenshotFrame = 1;
  /// The headless surface's size in pixels, and the window's opening size in points.
  int width = 540;
  int height = 960;
  bool help = false;
  /// Print the name and version and exit.
  bool version = false;

  /// Parses argv[1..]. On a bad flag returns nothing and sets `error` to a line naming it.
  static std::optional<CommandLine> Parse(const std::vector<std::string>& args, std::string& error);
  /// The help text; it names `logFile`, where this run's full log goes.
  static std::string Usage(const std::string& logFile);
};

}  // namespace skewers
