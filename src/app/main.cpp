/*
 * Turns SIGINT and SIGTERM into quit requests, then hands RunProgram the arguments without the
 * program name.
 */
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/App.h"

int main(int argc, char** argv) {
  std::signal(SIGINT, [](int) { skewers::RequestQuit(); });
  std::signal(SIGTERM, [](int) { skewers::RequestQuit(); });
  return skewers::RunProgram(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}
