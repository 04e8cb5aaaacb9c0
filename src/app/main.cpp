#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/CommandLine.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = skewers::CommandLine::Parse(args, error);
  if (!options) {
    std::fprintf(stderr, "%s\n%s", error.c_str(), skewers::CommandLine::Usage());
    return 2;
  }
  if (options->help) {
    std::fputs(skewers::CommandLine::Usage(), stdout);
    return 0;
  }
  std::signal(SIGINT, [](int) { skewers::RequestQuit(); });
  std::signal(SIGTERM, [](int) { skewers::RequestQuit(); });
  return skewers::RunGame(*options);
}
