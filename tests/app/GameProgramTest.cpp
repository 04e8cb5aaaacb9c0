// The game program run headless as a player or a script would start it: screenshots of a
// chosen frame at a chosen size and the errors of one that cannot be written, the fall-back to
// headless when there is no display, what the terminal shows and what the log file keeps,
// --version, --help and a bad flag.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "app/App.h"
#include "app/CommandLine.h"
#include "platform/base/Debug.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"
#include "support/CapturedStreams.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace skewers {
namespace {

using testing::CapturedStreams;
using testing::ScopedEnv;
using testing::TempDir;

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// A headless run of three frames whose data and log live in a directory of the test's own.
class GameRunTest : public ::testing::Test {
 protected:
  GameRunTest() {
    options.headless = true;
    options.frames = 3;
    options.dataDir = (temp.path() / "data").string();
    options.stateDir = (temp.path() / "state").string();
  }
  ~GameRunTest() override {
    KeyValueStore::ResetDefault();
    DataDirectory::Set({});
  }
  std::filesystem::path LogFile() const { return temp.path() / "state" / "skewers.log"; }

  TempDir temp{"game-run"};
  CommandLine options;
};

TEST_F(GameRunTest, AHeadlessScreenshotOfTheStartSceneHasTheAskedSizeAndShowsTheMenuBackdrop) {
  const auto file = temp.path() / "shot.png";
  LogCapture log;
  options.screenshot = file.string();
  options.screenshotFrame = 2;
  options.width = 270;
  options.height = 480;
  EXPECT_EQ(RunGame(options), 0);
  SDL_Surface* shot = IMG_Load(file.string().c_str());
  ASSERT_TRUE(shot) << IMG_GetError();
  EXPECT_EQ(shot->w, 270);
  EXPECT_EQ(shot->h, 480);
  Uint32 px = 0;
  std::memcpy(&px, static_cast<std::uint8_t*>(shot->pixels) + 240 * shot->pitch + 135 * shot->format->BytesPerPixel,
              shot->format->BytesPerPixel);
  Uint8 r, g, b, a;
  SDL_GetRGBA(px, shot->format, &r, &g, &b, &a);
  // The centre of the screen is the main menu's beach sky (light blue), not the camera's paper
  // background (#F3E3C3) the scene would show without its backdrop.
  EXPECT_NE((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0xF3, 0xE3, 0xC3}));
  EXPECT_GT(b, 200) << "the sky";
  EXPECT_GT(b, r + 40) << "the sky";
  SDL_FreeSurface(shot);
  EXPECT_FALSE(log.Contains("", LogLevel::Error));
}

TEST_F(GameRunTest, AScreenshotOfAFrameTheRunNeverReachesIsAnError) {
  LogCapture log;
  options.frames = 2;
  options.screenshot = (temp.path() / "never.png").string();
  options.screenshotFrame = 5;
  EXPECT_EQ(RunGame(options), 1);
  EXPECT_TRUE(log.Contains("frame 5 was not written (the run ended at frame 2)", LogLevel::Error));
}

TEST_F(GameRunTest, AScreenshotThatCannotBeWrittenNamesThePathAndTheSystemsReason) {
  std::ofstream(temp.path() / "a-file") << "in the way";
  std::filesystem::create_directories(temp.path() / "a-folder");
  const struct {
    std::filesystem::path file;
    int reason;
  } cases[] = {
      {temp.path() / "missing" / "shot.png", ENOENT},
      {temp.path() / "a-file" / "shot.png", ENOTDIR},
      {temp.path() / "a-folder", EISDIR},
  };
  for (const auto& c : cases) {
    LogCapture log;
    options.screenshot = c.file.string();
    options.screenshotFrame = 2;
    EXPECT_EQ(RunGame(options), 1) << c.file;
    EXPECT_TRUE(log.Has("Window: cannot write the screenshot " + c.file.string() + ": " +
                        std::generic_category().message(c.reason)))
        << c.file;
    EXPECT_FALSE(log.Contains("the run ended")) << "the frame was reached; the file is at fault";
  }
}

TEST_F(GameRunTest, WithNoDisplayTheGameSaysSoAndRunsHeadless) {
  ScopedEnv display("DISPLAY", std::nullopt);
  ScopedEnv wayland("WAYLAND_DISPLAY", "");
  EXPECT_FALSE(HasDisplay());
  LogCapture log;
  options.headless = false;
  EXPECT_EQ(RunGame(options), 0);
  EXPECT_TRUE(log.Has("skewers: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); running headless"));
}

// The art a start draws is kept in the state directory's raster cache: the next start reads it
// and shows the very same frames; a state directory that cannot hold the cache starts the same.
TEST_F(GameRunTest, AStartAfterTheFirstShowsTheSameMenuFromTheRasterCacheAndOneWithoutACacheToo) {
  options.frames = 40;  // into the menu's launch zoom
  options.seed = 7;     // the same scene in every run
  options.screenshotFrame = 40;
  auto shoot = [&](const std::string& name) {
    const auto file = temp.path() / (name + ".png");
    options.screenshot = file.string();
    EXPECT_EQ(RunGame(options), 0) << name;
    return ReadFile(file);
  };
  LogCapture log;
  const std::string cold = shoot("cold");
  ASSERT_FALSE(cold.empty());
  const auto cache = temp.path() / "state" / "raster-cache";
  ASSERT_TRUE(std::filesystem::is_directory(cache));
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(cache)) entries += e.path().extension() == ".argb" ? 1 : 0;
  EXPECT_GT(entries, 10u) << "the menu's art";
  EXPECT_EQ(shoot("warm"), cold) << "the cached art draws the same frame, byte for byte";

  // No cache: the state directory is a file's child, so nothing can be made there.
  std::ofstream(temp.path() / "a-file") << "in the way";
  options.stateDir = (temp.path() / "a-file" / "state").string();
  EXPECT_EQ(shoot("without"), cold);
  EXPECT_FALSE(log.Contains("", LogLevel::Error));
}

// --until-menu (the start-up benchmark's end mark): the run ends with the frame that first
// showed the main menu, and says which; a run that shows no menu ends at its frame limit.
TEST_F(GameRunTest, UntilMenuEndsTheRunWithTheFirstFrameThatShowedTheMainMenu) {
  options.frames.reset();
  options.untilMenu = true;
  CapturedStreams streams(temp.path());
  EXPECT_EQ(RunGame(options), 0);
  streams.Stop();
  const std::string mark = "skewers: main menu presented at frame ";
  const std::size_t at = streams.Out().find(mark);
  ASSERT_NE(at, std::string::npos) << streams.Out();
  const int frame = std::atoi(streams.Out().c_str() + at + mark.size());
  EXPECT_EQ(frame, 1) << "the start scene holds the main menu, so the first frame draws it";
  EXPECT_NE(streams.Out().find("skewers: " + std::to_string(frame) + " frames run headless"), std::string::npos)
      << "no frame after it: " << streams.Out();

  // A scene without the menu runs to its frame limit and never says it was presented.
  options.frames = 2;
  options.scene = "scenes/Elements";
  CapturedStreams limited(temp.path());
  EXPECT_EQ(RunGame(options), 0);
  limited.Stop();
  EXPECT_EQ(limited.Out().find(mark), std::string::npos) << limited.Out();
  EXPECT_NE(limited.Out().find("skewers: 2 frames run headless"), std::string::npos) << limited.Out();
}

TEST_F(GameRunTest, TheTerminalShowsNoTraceAndNoMarkupWhileTheLogFileHoldsTheWholeTrace) {
  CapturedStreams streams(temp.path());
  EXPECT_EQ(RunGame(options), 0);
  streams.Stop();
  EXPECT_EQ(streams.Out(), "skewers: 3 frames run headless; the whole log is in " + LogFile().string() + "\n");
  EXPECT_EQ(streams.Err(), "");

  const std::string log = ReadFile(LogFile());
  EXPECT_EQ(log.rfind(VersionText() + ", started ", 0), 0u) << log;
  EXPECT_NE(log.find("\n[Test]add mgr : Quil.DelegateMgr\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\nskewers: 3 frames run headless"), std::string::npos) << "notices too";
  EXPECT_EQ(log.find("<color"), std::string::npos) << log;

  EXPECT_EQ(RunGame(options), 0);
  EXPECT_EQ(ReadFile(temp.path() / "state" / "skewers.log.1"), log) << "the run before is kept beside";
}

TEST_F(GameRunTest, AtLogLevelInfoTheTerminalShowsTheWholeTraceWithoutMarkup) {
  options.logLevel = LogLevel::Info;
  CapturedStreams streams(temp.path());
  EXPECT_EQ(RunGame(options), 0);
  streams.Stop();
  EXPECT_NE(streams.Out().find("\n[Test]add mgr : Quil.DelegateMgr\n"), std::string::npos) << streams.Out();
  EXPECT_EQ(streams.Out().find("<color"), std::string::npos) << "a file is no terminal: no markup, no escapes";
  EXPECT_EQ(streams.Out().find('\x1b'), std::string::npos);
}

TEST_F(GameRunTest, ALogFileThatCannotBeKeptIsToldAndTheGamePlaysOn) {
  std::ofstream(temp.path() / "a-file") << "in the way";
  options.stateDir = (temp.path() / "a-file" / "state").string();
  LogCapture log;
  Debug::SetTerminalLevel(LogLevel::Warning);
  EXPECT_EQ(RunGame(options), 0);
  const LogLevel after = Debug::TerminalLevel();
  Debug::SetTerminalLevel(LogLevel::Info);
  EXPECT_TRUE(log.Contains("skewers: warning: this run keeps no log file: cannot make the directory " +
                               options.stateDir + ": " + std::generic_category().message(ENOTDIR),
                           LogLevel::Notice));
  EXPECT_TRUE(log.Has("<color=#00628E>[Test]</color>add mgr : Quil.DelegateMgr")) << "the game ran";
  EXPECT_EQ(after, LogLevel::Warning) << "the terminal level before the run is back";
}

/// Runs the program with `args` as main does; what it prints is in `out` and `err`.
int Program(const std::vector<std::string>& args, const std::filesystem::path& dir, std::string& out,
            std::string& err) {
  std::FILE* o = std::fopen((dir / "out").c_str(), "w");
  std::FILE* e = std::fopen((dir / "err").c_str(), "w");
  const int code = RunProgram(args, o, e);
  std::fclose(o);
  std::fclose(e);
  out = ReadFile(dir / "out");
  err = ReadFile(dir / "err");
  return code;
}

TEST(ProgramTest, VersionPrintsTheNameAndVersionAndExits) {
  TempDir temp("program");
  std::string out, err;
  EXPECT_EQ(Program({"--version"}, temp.path(), out, err), 0);
  EXPECT_EQ(out, "Skewers " SKEWERS_EXPECTED_VERSION "\n");
  EXPECT_EQ(err, "");
}

TEST(ProgramTest, HelpSaysWhereTheLogIs) {
  TempDir temp("program");
  const std::string dir = (temp.path() / "state").string();
  std::string out, err;
  EXPECT_EQ(Program({"--state-dir", dir, "--help"}, temp.path(), out, err), 0);
  EXPECT_NE(out.find("\n  " + dir + "/skewers.log\n"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(dir)) << "help runs nothing";
}

TEST(ProgramTest, AnEmptyDataDirectoryIsABadFlagAndNothingRuns) {
  TempDir temp("program");
  const std::string state = (temp.path() / "state").string();
  std::string out, err;
  EXPECT_EQ(Program({"--state-dir", state, "--data-dir", ""}, temp.path(), out, err), 2);
  EXPECT_EQ(err.rfind("skewers: --data-dir needs a path, not an empty one\nusage: skewers", 0), 0u) << err;
  EXPECT_EQ(out, "");
  EXPECT_FALSE(std::filesystem::exists(state)) << "no run, no log";
}

}  // namespace
}  // namespace skewers
