// A window run uses the real clock, paced by vsync and by the game's target frame rate; a
// headless run uses the virtual clock, so its frames are repeatable, and without a frame limit
// it is paced to 60 frames a second of wall time so that it does not spin a core.
#include "app/App.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// The AddressSanitizer runtime's count of the bytes allocated and not yet freed (its header is
// not installed everywhere the runtime is).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "autoplay/AutoPlayer.h"
#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "core/flow/CommonMgr.h"
#include "data/LocalizeMgr.h"
#include "data/RandomHelper.h"
#include "gameplay/LevelMgr.h"
#include "platform/base/Console.h"
#include "platform/base/Debug.h"
#include "platform/base/FrameProfile.h"
#include "platform/render/RasterCache.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/StateDirectory.h"
#include "platform/system/Dialogs.h"
#include "platform/system/Window.h"
#include "platform/tasks/Time.h"
#include "platform/ui/Font.h"
#include "ui/UIMain.h"
#include "ui/UIMgr.h"

namespace skewers {
namespace {
std::atomic<bool> gQuitRequested{false};

bool Named(const char* variable) {
  const char* v = std::getenv(variable);
  return v && *v;
}

/// The run's log file and terminal level, from the start of RunGame to its end.
class RunLog {
 public:
  explicit RunLog(const CommandLine& options) : oldLevel_(Debug::TerminalLevel()) {
    Debug::SetTerminalLevel(options.logLevel);
    const std::filesystem::path file = LogFileOf(options);
    std::string error;
    if (Console::OpenLogFile(file.parent_path(), error)) {
      Debug::Log(VersionText() + ", started " + Now() + "; this log: " + file.string());
    } else {
      Debug::Notice("skewers: warning: this run keeps no log file: " + error);
    }
  }
  ~RunLog() {
    Console::CloseLogFile();
    Debug::SetTerminalLevel(oldLevel_);
  }
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

 private:
  /// The local date and time, "2025-03-01 14:05:09".
  static std::string Now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    char text[32] = "";
    if (localtime_r(&t, &local)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
  }

  LogLevel oldLevel_;
};

/// The state directory's caches, from the start of RunGame to its end: every start after the
/// first reads the art it drew before (the raster cache) and opens the fonts where fontconfig
/// found them before (the font locations).
class RunCaches {
 public:
  explicit RunCaches(const CommandLine& options) {
    const std::filesystem::path state = LogFileOf(options).parent_path();
    RasterCache::SetShared(std::make_unique<RasterCache>(state / RasterCache::kFolderName));
    Font::KeepLocationsIn(state / "font-locations.txt");
  }
  ~RunCaches() {
    RasterCache::SetShared(nullptr);
    Font::KeepLocationsIn({});
  }
  RunCaches(const RunCaches&) = delete;
  RunCaches& operator=(const RunCaches&) = delete;
};
}  // namespace

int RunProgram(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  std::string error;
  const std::optional<CommandLine> options = CommandLine::Parse(args, error);
  if (!options) {
    std::fprintf(err, "%s\n%s", error.c_str(), CommandLine::Usage(LogFileOf({}).string()).c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(CommandLine::Usage(LogFileOf(*options).string()).c_str(), out);
    return 0;
  }
  if (options->version) {
    std::fprintf(out, "%s\n", VersionText().c_str());
    return 0;
  }
  return RunGame(*options);
}

std::string VersionText() { return std::string(SKEWERS_NAME) + " " + SKEWERS_VERSION; }

std::filesystem::path LogFileOf(const CommandLine& options) {
  std::filesystem::path dir = options.stateDir.empty() ? StateDirectory::Get() : std::filesystem::path(options.stateDir);
  std::error_code ec;
  if (std::filesystem::path absolute = std::filesystem::absolute(dir, ec); !ec) dir = std::move(absolute);
  return dir / Console::kLogFileName;
}

void RequestQuit() { gQuitRequested = true; }

long ResidentKiB() {
  // Linux: the second field of /proc/self/statm is the resident set, in pages.
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  long size = 0, resident = -1;
  if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = -1;
  std::fclose(f);
  return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long HeapInUseKiB() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
  return static_cast<long>(mallinfo2().uordblks / 1024);
#endif
}

void ReportAutoplay(const AutoPlayer& player) {
  const std::vector<LevelResult>& results = player.results();
  if (results.empty()) return;
  int won = 0, levels = 0, firstWon = 0;
  std::vector<int> seen;
  for (const LevelResult& r : results) {
    won += r.won ? 1 : 0;
    if (std::find(seen.begin(), seen.end(), r.index) != seen.end()) continue;
    seen.push_back(r.index);
    ++levels;
    firstWon += r.won && !r.revived ? 1 : 0;
  }
  Debug::Notice("autoplay: " + std::to_string(results.size()) + " plays, " + std::to_string(won) + " won; " +
                std::to_string(firstWon) + " of " + std::to_string(levels) +
                " levels won at the first attempt without a revive; " + std::to_string(player.landingsAsPredicted()) +
                " of " + std::to_string(player.landingsSeen()) + " foods landed where the release world said");
}

bool HasDisplay() { return Named("DISPLAY") || Named("WAYLAND_DISPLAY"); }

void ApplyLevelFlags(const CommandLine& options) {
  Engine& engine = Engine::Get();
  if (options.levelJump)
    for (LevelMgr* loader : engine.FindObjectsOfType<LevelMgr>(true)) loader->isFaxing = true;
  if (!options.level) return;
  // --level: once start-up has launched the game (frame 2), load the level as the level-jump
  // panel does: directly, then the start that the regular load ignores; and open the in-game
  // screen as the main menu's start does (closing the menu), so the play field's backdrop shows.
  const std::int32_t level = *options.level;
  auto started = std::make_shared<bool>(false);
  engine.AddSystem(EnginePhase::Continuations, [level, started] {
    if (*started || Time::frameCount() < 2) return;
    *started = true;
    LevelMgr* loader = Game::GetMgr<LevelMgr>();
    DelegateMgr* bus = Game::GetMgr<DelegateMgr>();
    CommonMgr* common = Game::GetMgr<CommonMgr>();
    if (!loader || !bus) return;
    if (common && static_cast<std::size_t>(level) >= common->resLevelCfg.size()) {
      Debug::LogError("skewers: --level " + std::to_string(level) + " is not a level: the level tables hold " +
                      (common->resLevelCfg.empty() ? std::string("none")
                                                   : "0 to " + std::to_string(common->resLevelCfg.size() - 1)) +
                      "; no level is started");
      return;
    }
    loader->Faxing_Load(level);
    bus->FireAction(AllEvent::Evt_Start);
    if (UIMgr* ui = Game::GetMgr<UIMgr>()) ui->Close("主菜单");
    bus->FireAction(AllEvent::Evt_OpenInGameUI);
  });
}

int RunGame(const CommandLine& options) {
  gQuitRequested = false;
  const RunLog runLog(options);
  const RunCaches caches(options);
  bool headless = options.headless;
  if (!headless && !HasDisplay()) {
    Debug::Notice("skewers: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); running headless");
    headless = true;
  }

  EngineSettings settings;
  settings.virtualClock = headless;
  Engine engine(settings);
  if (!options.assets.empty()) Resources::SetAssetRoot(options.assets);
  if (!options.dataDir.empty()) {
    DataDirectory::Set(options.dataDir);
    KeyValueStore::ResetDefault();
  }
  if (!options.lang.empty()) LocalizeMgr::SetSystemLanguageOverride(options.lang);
  RandomHelper::SetSeed(options.seed);
  Debug::Log("skewers: random seed " + std::to_string(RandomHelper::Seed()) +
             (options.seed ? " (from --seed)" : " (from the system; --seed " + std::to_string(RandomHelper::Seed()) +
                                                    " repeats this run)"));
  // Nobody can answer a message box in a headless run: dialogs are answered as the flag says,
  // or dismissed.
  if (options.rateAnswer) Dialogs::SetScriptedAnswer(*options.rateAnswer);
  else if (headless) Dialogs::SetScriptedAnswer("");

  WindowSettings ws;
  ws.headless = headless;
  ws.width = options.width;
  ws.height = options.height;
  ws.drawChangesOnly = true;  // most of a frame is the one before it
  std::unique_ptr<Window> window = Window::Open(ws);
  if (!window && !headless) {
    Debug::Notice("skewers: no window could be opened; running headless");
    ws.headless = true;
    window = Window::Open(ws);
  }
  if (!window) {
    Debug::LogError("skewers: cannot draw: no window and no headless surface could be made");
    return 1;
  }
  if (!options.screenshot.empty()) window->RequestScreenshot(options.screenshot, options.screenshotFrame);

  // The start scene holds the start-up component: loading it registers the managers.
  if (!SceneLoader::LoadScene(options.scene)) {
    Debug::LogError("skewers: cannot start without the scene '" + options.scene + "'");
    window.reset();
    return 1;
  }

  ApplyLevelFlags(options);

  // --until-menu: the end of the first frame whose drawing showed the main menu ends the run. The
  // menu is drawn from the frame it is active in (it is activated in an update, before the frame's
  // drawing); its window's state comes to Showed a frame later, when its show transition has run,
  // but the player has seen it by then.
  if (options.untilMenu) {
    engine.AddSystem(EnginePhase::EndOfFrame, [] {
      if (gQuitRequested) return;
      const UIMgr* ui = Game::isInited() ? Game::GetMgr<UIMgr>() : nullptr;
      const UIMain* menu = ui ? ui->Get("主菜单") : nullptr;
      if (!menu || !menu->gameObject().activeInHierarchy()) return;
      Debug::Notice("skewers: main menu presented at frame " + std::to_string(Time::frameCount()));
      gQuitRequested = true;
    });
  }

  // --window: once the window manager has collected the windows placed in the scene (its first
  // frame), open the window as the game does, so a placed window opens rather than a copy.
  if (!options.window.empty()) {
    const std::string type = options.window;
    auto opened = std::make_shared<bool>(false);
    engine.AddSystem(EnginePhase::Continuations, [type, opened] {
      if (*opened || Time::frameCount() < 1) return;
      *opened = true;
      if (UIMgr* ui = Game::GetMgr<UIMgr>()) ui->CreateMain(type);
    });
  }

  // --autoplay: the player taps from the end of the first frame on; headless, the run goes as
  // fast as the machine allows and ends after its levels.
  std::unique_ptr<AutoPlayer> player;
  if (options.autoplay) {
    AutoPlayOptions play;
    play.levels = options.levels.value_or(0);
    player = std::make_unique<AutoPlayer>(play);
    // The run's log keeps the memory after each level, for the soak run (scripts/soak).
    player->onResult = [p = player.get()](const LevelResult&) {
      Debug::Log("autoplay: after play " + std::to_string(p->results().size()) + ", resident memory " +
                 std::to_string(ResidentKiB()) + " kB, heap in use " + std::to_string(HeapInUseKiB()) + " kB");
    };
    if (!options.shots.empty()) {
      const std::filesystem::path dir = options.shots;
      std::error_code ec;
      std::filesystem::create_directories(dir, ec);
      if (ec) {
        Debug::LogError("skewers: --shots: cannot make the folder " + dir.string() + ": " + ec.message());
        window.reset();
        return 1;
      }
      Window* w = window.get();
      player->onScreenshot = [w, dir](const std::string& name) {
        w->RequestScreenshot((dir / name).string(), Time::frameCount() + 1);
      };
    }
    // The frame profile (the play benchmark) tells the frames of a level in play, from its start
    // to its result window, from the menu's, the transitions' and the result windows'. The
    // player's view of the frame before is this frame's.
    engine.AddSystem(EnginePhase::Animation, [p = player.get()] {
      if (FrameProfile::enabled() && p->playing()) FrameProfile::NoteInPlay();
    });
    // Headless, nobody sees the frames: only those the screenshots ask for are drawn.
    if (headless && !std::getenv("SKEWERS_DRAW_ALL")) window->SetDrawOnlyScreenshots(true);
    player->Attach();
  }

  int code = 0;
  auto next = std::chrono::steady_clock::now();
  while (!gQuitRequested && !engine.quitting()) {
    if (options.frames && Time::frameCount() >= *options.frames) break;
    if (player && player->finished()) break;
    engine.RunFrame();
    const int fps = headless ? (options.frames || player ? 0 : 60) : Application::targetFrameRate();
    if (fps > 0) {
      const auto budget = std::chrono::nanoseconds(1'000'000'000LL / fps);
      const auto now = std::chrono::steady_clock::now();
      next += budget;
      if (next < now - budget) next = now;  // after a long stall, do not race to catch up
      std::this_thread::sleep_until(next);
    }
  }
  if (player) {
    ReportAutoplay(*player);
    if (player->gaveUp()) code = 1;
    player.reset();
  }
  engine.Quit();
  // Close the store while the program is whole: closing flushes what is pending and may log.
  KeyValueStore::ResetDefault();
  if (!options.screenshot.empty() && !window->screenshotWritten()) {
    // A frame that was drawn but not written has had its error, with the system's reason.
    if (!window->screenshotFailed())
      Debug::LogError("skewers: the screenshot " + options.screenshot + " of frame " +
                      std::to_string(options.screenshotFrame) + " was not written (the run ended at frame " +
                      std::to_string(Time::frameCount()) + ")");
    code = 1;
  }
  window.reset();
  if (headless) {
    const std::filesystem::path logFile = Console::LogFilePath();
    Debug::Notice("skewers: " + std::to_string(Time::frameCount()) + " frames run headless" +
                  (logFile.empty() ? std::string() : "; the whole log is in " + logFile.string()));
  }
  return code;
}

}  // namespace skewers
