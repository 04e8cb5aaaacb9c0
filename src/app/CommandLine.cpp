/*
 * Turns the argument list into a CommandLine in one left-to-right pass, and holds the help text
 * that describes the same flags. Each argument is compared whole with the known flags; a flag that
 * takes a value also consumes the argument after it. The first failure ends the pass with an error
 * text and no options, and the rule that ties flags together is checked once the pass is over.
 * Nothing links the two functions but upkeep by hand: a new flag needs both a branch in Parse and
 * a line in Usage.
 */
#include "app/CommandLine.h"

#include <charconv>

namespace skewers {

// The defaults quoted here (540x960, scenes/Start, error) repeat the member initialisers of
// CommandLine as plain text, so a change to one needs the same change to the other. The
// neighbouring literals join into one before `logFile` is added near the end.
std::string CommandLine::Usage(const std::string& logFile) {
  return "usage: skewers [--headless] [--frames N] [--log-level info|warning|error|none]\n"
         "               [--scene PATH] [--window TYPE] [--assets DIR] [--data-dir DIR] [--state-dir DIR]\n"
         "               [--lang LOCALE] [--rate-answer CODE] [--size WxH] [--seed N] [--level N]\n"
         "               [--level-jump] [--until-menu] [--screenshot FILE [--screenshot-frame N]]\n"
         "               [--autoplay [--levels N] [--shots DIR]] [--version] [--help]\n"
         "  --headless     run without a window, on the virtual clock (also when there is no display)\n"
         "  --frames N     stop after N frames\n"
         "  --size WxH     headless surface size in pixels, window size in points (default 540x960)\n"
         "  --screenshot FILE      write a frame as a PNG (in a window or headless)\n"
         "  --screenshot-frame N   the frame to write, counted from 1 (default 1)\n"
         "  --log-level L  the least severe log level the terminal shows (default error: errors and\n"
         "                 the game's own messages; info shows the whole trace)\n"
         "  --scene PATH   the scene to start, below the asset root (default scenes/Start)\n"
         "  --window TYPE  open the window of type string TYPE once start-up has run (\"暂停\", \"设置\")\n"
         "  --assets DIR   the asset root (default: the assets folder of the build)\n"
         "  --data-dir DIR the data directory: store.db, settings.json, the analytics outbox\n"
         "                 (default: $XDG_DATA_HOME/skewers or ~/.local/share/skewers)\n"
         "  --state-dir DIR  where each run's full log is kept, as skewers.log with the two runs\n"
         "                 before it beside it (skewers.log.1, skewers.log.2)\n"
         "                 (default: $XDG_STATE_HOME/skewers or ~/.local/state/skewers)\n"
         "  --lang LOCALE  play as if the system language were LOCALE (zh_TW, zh_CN, en, fr, ...)\n"
         "  --rate-answer CODE  answer rate dialogs with CODE (0 rate, 1 later, 2 never; empty dismisses)\n"
         "  --level N      start level N (an index of the level tables) right after start-up, as the\n"
         "                 level-jump panel does (the player's record is left as it is, so the level\n"
         "                 caption still shows the player's own level)\n"
         "  --level-jump   for testers: the settings screen also opens the level-jump panel\n"
         "  --seed N       seed every random draw of the run with N (0 to 18446744073709551615), so the run\n"
         "                 repeats; without it the seed comes from the system and is written to the log\n"
         "  --autoplay     the game plays itself, tapping as a player does: start, every food, next,\n"
         "                 revive once, restart; one result line per level played\n"
         "  --levels N     with --autoplay: stop after N levels (headless: as fast as the machine allows)\n"
         "  --shots DIR    with --autoplay: a screenshot at the start and the end of every level, in DIR\n"
         "  --until-menu   end once the first frame showing the main menu is presented (start-up timing)\n"
         "  --version      print the name and version and exit\n"
         "The full log of every run, at every level, is written to\n"
         "  " + logFile + "\n"
         "(attach it, with skewers.log.1 for the run before, to a bug report).\n";
}

// `error` is written only on failure, so it means something only when nothing is returned. A
// repeated flag overwrites its earlier value: `--frames 10 --frames 20` leaves 20.
std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
  CommandLine cl;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // The reference stays bound to the flag itself when `value` moves `i` on, so error texts built
    // afterwards still name the flag and not its value.
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like, and steps `i` past it so that the loop does
    // not read it as a flag. In `--frames --headless` the text "--headless" becomes the frame
    // count and fails the number check.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = "skewers: " + a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    // A path flag with an empty value would silently mean the default: it is refused.
    auto path = [&](std::string& out) {
      if (!value(out)) return false;
      // `out` is a field of `cl` and already holds the empty text here; that does not matter, as
      // the caller returns nothing and `cl` is dropped.
      if (out.empty()) {
        error = "skewers: " + a + " needs a path, not an empty one";
        return false;
      }
      return true;
    };
    std::string v;
    if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--help" || a == "-h") {
      // The pass goes on after this flag, so `--help --bogus` is still an error.
      cl.help = true;
    } else if (a == "--version") {
      cl.version = true;
    } else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
      std::int64_t n = 0;
      // from_chars skips no spaces, takes no leading plus sign and stops at the first character
      // that does not fit. Comparing `end` with the end of the text therefore refuses "12abc", and
      // `ec` reports empty text and numbers too large for the type. Zero passes, and stays
      // distinct from the unset optional.
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (ec != std::errc{} || end != v.data() + v.size() || n < 0) {
        error = "skewers: --frames needs a whole number of frames, not '" + v + "'";
        return std::nullopt;
      }
      cl.frames = n;
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      std::uint64_t n = 0;
      // For an unsigned type from_chars accepts no minus sign, so "-1" is refused instead of
      // wrapping round to a huge seed.
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (v.empty() || ec != std::errc{} || end != v.data() + v.size()) {
        error = "skewers: --seed needs a whole number from 0 to 18446744073709551615, not '" + v + "'";
        return std::nullopt;
      }
      cl.seed = n;
    } else if (a == "--level") {
      if (!value(v)) return std::nullopt;
      std::int32_t n = 0;
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      // Only the lower bound is checked, since the level tables are not known here.
      if (v.empty() || ec != std::errc{} || end != v.data() + v.size() || n < 0) {
        error = "skewers: --level needs a level index from 0 up, not '" + v + "'";
        return std::nullopt;
      }
      cl.level = n;
    } else if (a == "--autoplay") {
      cl.autoplay = true;
    } else if (a == "--levels") {
      if (!value(v)) return std::nullopt;
      std::int32_t n = 0;
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (v.empty() || ec != std::errc{} || end != v.data() + v.size() || n < 1) {
        error = "skewers: --levels needs a number of levels from 1 up, not '" + v + "'";
        return std::nullopt;
      }
      cl.levels = n;
    } else if (a == "--shots") {
      if (!path(cl.shots)) return std::nullopt;
    } else if (a == "--until-menu") {
      cl.untilMenu = true;
    } else if (a == "--level-jump") {
      cl.levelJump = true;
    } else if (a == "--log-level") {
      if (!value(v)) return std::nullopt;
      if (!ParseLogLevel(v, cl.logLevel)) {
        error = "skewers: --log-level must be info, warning, error or none, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--screenshot") {
      if (!path(cl.screenshot)) return std::nullopt;
    } else if (a == "--screenshot-frame") {
      if (!value(v)) return std::nullopt;
      std::int64_t n = 0;
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (ec != std::errc{} || end != v.data() + v.size() || n < 1) {
        error = "skewers: --screenshot-frame needs a frame number from 1 up, not '" + v + "'";
        return std::nullopt;
      }
      cl.screenshotFrame = n;
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      // WxH, each side 1..16384 pixels (SDL's largest surface side on common renderers).
      const auto x = v.find('x');
      int w = 0, h = 0;
      // Tested before parsing because `x` serves as an offset below, and npos would point far
      // outside the text.
      bool ok = x != std::string::npos;
      if (ok) {
        auto [e1, c1] = std::from_chars(v.data(), v.data() + x, w);
        auto [e2, c2] = std::from_chars(v.data() + x + 1, v.data() + v.size(), h);
        // Both numbers must fill their side of the first 'x'. For "540x960" it is at offset 3, so
        // the width is read from offsets 0 to 2 and the height from 4 to 6. "540x" fails on an
        // empty height, and "540x960x2" because the height stops at the second 'x'.
        ok = c1 == std::errc{} && e1 == v.data() + x && c2 == std::errc{} && e2 == v.data() + v.size() && w >= 1 &&
             h >= 1 && w <= 16384 && h <= 16384;
      }
      if (!ok) {
        error = "skewers: --size needs WIDTHxHEIGHT in pixels (1 to 16384 each, like 540x960), not '" + v + "'";
        return std::nullopt;
      }
      cl.width = w;
      cl.height = h;
    } else if (a == "--scene") {
      if (!path(cl.scene)) return std::nullopt;
    } else if (a == "--window") {
      // Uses `value`, not `path`: an empty text is allowed and equals leaving the flag out.
      if (!value(cl.window)) return std::nullopt;
    } else if (a == "--assets") {
      if (!path(cl.assets)) return std::nullopt;
    } else if (a == "--data-dir") {
      if (!path(cl.dataDir)) return std::nullopt;
    } else if (a == "--state-dir") {
      if (!path(cl.stateDir)) return std::nullopt;
    } else if (a == "--lang") {
      if (!value(cl.lang)) return std::nullopt;
    } else if (a == "--rate-answer") {
      if (!value(v)) return std::nullopt;
      if (v != "0" && v != "1" && v != "2" && !v.empty()) {
        error = "skewers: --rate-answer must be 0, 1, 2 or empty, not '" + v + "'";
        return std::nullopt;
      }
      // An empty answer still sets the optional, which keeps "dismiss" apart from the flag not
      // being given.
      cl.rateAnswer = v;
    } else {
      // Stray words end up here too, and so does `--frames=10`, because a value must be an
      // argument of its own.
      error = "skewers: unknown flag '" + a + "' (see --help)";
      return std::nullopt;
    }
  }
  // Checked after the loop so that order does not matter: `--levels 3 --autoplay` is as good as
  // the reverse. `cl.levels` tests whether the flag was given, not its number. When both flags
  // lack --autoplay, the error names --levels.
  if (!cl.autoplay && (cl.levels || !cl.shots.empty())) {
    error = std::string("skewers: ") + (cl.levels ? "--levels" : "--shots") + " goes with --autoplay";
    return std::nullopt;
  }
  return cl;
}

}  // namespace skewers
