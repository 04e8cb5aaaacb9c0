// The game's outer loop: make the engine and the window (or the headless surface), load the
// start scene, run frames until the frame limit, the window closing or a termination signal,
// then quit the application cleanly.
#pragma once

#include "app/CommandLine.h"

namespace skewers {

/// Runs the game as the command line asks. Returns the process exit code: 0 after a normal
/// run; 1 when the start scene could not be loaded, no window or surface could be made, or a
/// requested screenshot was not written.
int RunGame(const CommandLine& options);

/// Asks a running RunGame to stop after the current frame. Safe from a signal handler.
void RequestQuit();

/// True when a display server is named (DISPLAY or WAYLAND_DISPLAY is set and not empty).
bool HasDisplay();

}  // namespace skewers
