#include "app/CommandLine.h"

#include <charconv>

namespace skewers {

const char* CommandLine::Usage() {
  return "usage: skewers [--headless] [--frames N] [--log-level info|warning|error|none]\n"
         "               [--scene PATH] [--assets DIR] [--help]\n"
         "  --headless     run without a window, on the virtual clock\n"
         "  --frames N     stop after N frames\n"
         "  --log-level L  the least severe log level printed (default info)\n"
         "  --scene PATH   the scene to start, below the asset root (default scenes/Start)\n"
         "  --assets DIR   the asset root (default: the assets folder of the build)\n";
}

std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
  CommandLine cl;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = "skewers: " + a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
      std::int64_t n = 0;
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (ec != std::errc{} || end != v.data() + v.size() || n < 0) {
        error = "skewers: --frames needs a whole number of frames, not '" + v + "'";
        return std::nullopt;
      }
      cl.frames = n;
    } else if (a == "--log-level") {
      if (!value(v)) return std::nullopt;
      if (!ParseLogLevel(v, cl.logLevel)) {
        error = "skewers: --log-level must be info, warning, error or none, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--scene") {
      if (!value(cl.scene)) return std::nullopt;
    } else if (a == "--assets") {
      if (!value(cl.assets)) return std::nullopt;
    } else {
      error = "skewers: unknown flag '" + a + "' (see --help)";
      return std::nullopt;
    }
  }
  return cl;
}

}  // namespace skewers
