// The game's outer loop: make the engine and the window (or the headless surface), load the
// start scene, run frames until the frame limit, the window closing or a termination signal,
// then quit the application cleanly.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace skewers {

/// Runs the game as the command line asks. Returns the process exit code: 0 after a normal
/// run; 1 when the start scene could not be loaded, no window or surface could be made, or a
/// requested screenshot was not written.
///
/// The run's log file (LogFileOf) is opened first and closed at the end, and the terminal
/// shows what `options.logLevel` asks for; the level in force before is restored at the end.
/// A log file that cannot be opened is told on the terminal and the game plays without it.
int RunGame(const CommandLine& options);

/// Applies the level flags to the start scene the running engine has just loaded: --level-jump
/// switches the level loader's isFaxing on at once; --level N starts level N as the level-jump
/// panel does, once start-up has launched the game (frame 2). A --level beyond the level
/// tables is an error naming the flag and the levels there are, and no level is started.
void ApplyLevelFlags(const CommandLine& options);

/// The program as main runs it, with argv[1..] as `args`: --help and --version print to `out`
/// and return 0; a bad flag prints its error and the usage to `err` and returns 2; otherwise
/// the game runs (RunGame) and its exit code is returned.
int RunProgram(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

/// "Skewers 0.1.0": the program's name and version, as the build's project names them.
std::string VersionText();

/// Where a run with `options` writes its full log: skewers.log in the --state-dir directory,
/// or in the state directory (StateDirectory) without the flag.
std::filesystem::path LogFileOf(const CommandLine& options);

/// Asks a running RunGame to stop after the current frame. Safe from a signal handler.
void RequestQuit();

class AutoPlayer;
/// Writes the autoplay run's summary line (plays, wins, levels won at the first attempt) as a
/// notice; nothing when it played no level.
void ReportAutoplay(const AutoPlayer& player);

/// The process's resident memory in KiB (Linux); -1 where it cannot be read.
long ResidentKiB();
/// The heap memory the program holds now (allocated and not yet freed), in KiB: the
/// AddressSanitizer allocator's count in a sanitizer build, the C library's otherwise. Unlike the
/// resident memory it leaves out what the allocator keeps for itself (under ASan its quarantine of
/// freed blocks, which fills over the first few dozen levels).
long HeapInUseKiB();

/// True when a display server is named (DISPLAY or WAYLAND_DISPLAY is set and not empty).
bool HasDisplay();

}  // namespace skewers
