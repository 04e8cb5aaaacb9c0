// make_screenshots: plays the game headless on the virtual clock and writes the pictures a player
// sees: the main menu, the settings window, a level in play (foods on their ropes, the order
// list, the customer with an order), the fail screen, and the win screen with its stars after
// level 1 is played to its end by taps on the screen.
//
//   make_screenshots OUT_DIR [--size WxH]... [--lang LOCALE] [--level N] [--seed N]
//
// Each --size (default 1080x1920 and 540x960) gives one set of PNGs named
// OUT_DIR/<what>-<W>x<H>.png (menu, settings, play, fail, win). The player's data lives in a
// temporary directory of the tool's own, removed at the end, so no player's record is touched.
// --level picks the level in play for the play and fail pictures (default 5). The exit code is
// 0 when every picture was written, 1 otherwise (each failure is named on stderr), 2 for bad
// arguments.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "core/IDelegate.h"
#include "data/LocalizeMgr.h"
#include "data/RandomHelper.h"
#include "gameplay/Food.h"
#include "gameplay/FoodJoint.h"
#include "gameplay/FoodMgr.h"
#include "gameplay/Level.h"
#include "gameplay/LevelMgr.h"
#include "platform/base/Debug.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/Transform.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/system/Dialogs.h"
#include "platform/system/Window.h"
#include "platform/tasks/Time.h"
#include "platform/ui/RectTransform.h"
#include "ui/UIMain.h"
#include "ui/UIMgr.h"

namespace skewers {
namespace {

struct Listener : IDelegate {};

/// One run of the game at one screen size, driven as a player drives it.
class Shoot {
 public:
  Shoot(std::filesystem::path out, int width, int height, std::int32_t playLevel)
      : out_(std::move(out)), width_(width), height_(height), playLevel_(playLevel) {}

  /// Writes the pictures; the number that could not be written.
  int Run() {
    WindowSettings ws;
    ws.headless = true;
    ws.width = width_;
    ws.height = height_;
    window_ = Window::Open(ws);
    if (!window_) return Fail("no headless surface of " + Size());
    if (!SceneLoader::LoadScene("scenes/Start")) return Fail("the start scene does not load");
    engine_.RunFrames(3);
    ui_ = Game::GetMgr<UIMgr>();
    bus_ = Game::GetMgr<DelegateMgr>();
    levels_ = Game::GetMgr<LevelMgr>();
    foods_ = Game::GetMgr<FoodMgr>();
    if (!ui_ || !bus_ || !levels_ || !foods_) return Fail("start-up did not register the managers");
    bus_->SubAcion(&listener_, [this] { ++starts_; }, AllEvent::Start);
    bus_->SubAcion(&listener_, [this] { ++wins_; }, AllEvent::Win);
    bus_->SubAcion(&listener_, [this] { ++losses_; }, AllEvent::Lose);
    bus_->Sub<std::int32_t>(&listener_, [this](std::int32_t) { ++newOrders_; }, AllEvent::NewOrder);

    // The main menu, as the game opens it at launch (when the start scene does not show it).
    if (!ui_->Get("主菜单")) ui_->CreateMain("主菜单");
    engine_.RunFor(1500);
    Save("menu");

    ui_->CreateMain("设置");
    engine_.RunFor(800);
    Save("settings");
    ui_->Close("设置", false);
    engine_.RunFor(500);

    // A level in play: started as the level-jump panel starts one, with the in-game windows;
    // the picture is taken while the customer brings its second order and foods hang.
    Begin(playLevel_);
    ui_->Close("主菜单", false);
    bus_->FireAction(AllEvent::Evt_OpenInGameUI);
    const int ordersBefore = newOrders_;
    RunUntil([&] { return newOrders_ >= ordersBefore + 2; }, 20000);
    engine_.RunFor(3000);  // the customer walks in 1.5 s after the order and holds up its board
    Save("play");

    // The fail screen: the first timed order shown runs out of time now.
    if (Level* level = levels_->curLevel.Get()) {
      for (const std::int32_t k : level->curOrderCfgArr) {
        const auto i = static_cast<std::size_t>(k);
        if (i < level->orderCfgArr.size() && level->orderCfgArr[i].timeNeed > 0 && level->orderCfgArr[i].scoreSupply > 0) {
          level->orderTimerArr[i] = 0.05f;
          break;
        }
      }
    }
    if (!RunUntil([&] { return losses_ > 0; }, 3000)) ++failures_, Complain("level " + std::to_string(playLevel_) + " has no timed order to run out");
    engine_.RunFor(1500);
    Save("fail");

    // The win screen: level 1 played by tapping each hanging food where it is drawn.
    Begin(1);
    if (!PlayToTheWin(180000)) ++failures_, Complain("level 1 was not won by tapping its foods");
    engine_.RunFor(1800);
    Save("win");
    return failures_;
  }

 private:
  std::string Size() const { return std::to_string(width_) + "x" + std::to_string(height_); }
  int Fail(const std::string& why) {
    Complain(why);
    return 1;
  }
  void Complain(const std::string& why) { std::fprintf(stderr, "make_screenshots (%s): %s\n", Size().c_str(), why.c_str()); }
  void Save(const std::string& what) {
    const std::filesystem::path file = out_ / (what + "-" + Size() + ".png");
    if (window_->SaveScreenshot(file.string())) std::printf("%s\n", file.string().c_str());
    else ++failures_, Complain("cannot write " + file.string());
  }
  /// Loads `level` as the level-jump panel does and runs until it starts.
  void Begin(std::int32_t level) {
    const int before = starts_;
    levels_->Faxing_Load(level);
    bus_->FireAction(AllEvent::Evt_Start);
    if (!RunUntil([&] { return starts_ > before; }, 4000)) ++failures_, Complain("level " + std::to_string(level) + " did not start");
  }
  bool RunUntil(const std::function<bool()>& done, double maxMs) {
    const double end = NowMs() + maxMs;
    while (!done()) {
      if (NowMs() >= end) return false;
      engine_.RunFrames(1);
    }
    return true;
  }
  static double NowMs() { return static_cast<double>(Time::timeNs()) / 1e6; }
  /// A press and a release at screen pixel (x, y), origin lower-left, taken in the next frame.
  void Tap(float x, float y) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<int>(x);
      e.button.y = height_ - static_cast<int>(y);
      SDL_PushEvent(&e);
    }
    engine_.RunFrames(1);
  }
  bool PlayToTheWin(double maxMs) {
    const int before = wins_;
    const double end = NowMs() + maxMs;
    while (wins_ == before && NowMs() < end) {
      Food* hanging = nullptr;
      if (Level* level = levels_->curLevel.Get())
        for (const Ref<FoodJoint>& j : level->foodJointList)
          if (j && j->fJoint && j->fJoint->connectedBody()) hanging = j->fJoint->connectedBody()->GetComponent<Food>();
      if (hanging && foods_->canThrowNow() && !hanging->isDied && Camera::main()) {
        const Vector3 at = Camera::main()->WorldToScreenPoint(hanging->transform().position());
        Tap(at.x, at.y);
      } else {
        engine_.RunFrames(1);
      }
    }
    return wins_ > before;
  }

  std::filesystem::path out_;
  int width_, height_;
  std::int32_t playLevel_;
  Engine engine_;  // on the virtual clock
  std::unique_ptr<Window> window_;
  UIMgr* ui_ = nullptr;
  DelegateMgr* bus_ = nullptr;
  LevelMgr* levels_ = nullptr;
  FoodMgr* foods_ = nullptr;
  Listener listener_;
  int starts_ = 0, wins_ = 0, losses_ = 0, newOrders_ = 0, failures_ = 0;
};

int Usage(const char* why) {
  std::fprintf(stderr, "make_screenshots: %s\nusage: make_screenshots OUT_DIR [--size WxH]... [--lang LOCALE] [--level N] [--seed N]\n", why);
  return 2;
}

}  // namespace
}  // namespace skewers

int main(int argc, char** argv) {
  using namespace skewers;
  if (argc < 2) return Usage("no output directory");
  const std::filesystem::path out = argv[1];
  std::vector<std::pair<int, int>> sizes;
  std::string lang;
  std::int32_t level = 5;
  std::uint64_t seed = 7;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return Usage(("a value after " + a).c_str());
    const std::string v = argv[++i];
    if (a == "--size") {
      int w = 0, h = 0;
      if (std::sscanf(v.c_str(), "%dx%d", &w, &h) != 2 || w < 1 || h < 1 || w > 8192 || h > 8192)
        return Usage(("--size needs WIDTHxHEIGHT, not '" + v + "'").c_str());
      sizes.emplace_back(w, h);
    } else if (a == "--lang") {
      lang = v;
    } else if (a == "--level") {
      level = std::atoi(v.c_str());
    } else if (a == "--seed") {
      seed = std::strtoull(v.c_str(), nullptr, 10);
    } else {
      return Usage(("unknown flag " + a).c_str());
    }
  }
  if (sizes.empty()) sizes = {{1080, 1920}, {540, 960}};
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "make_screenshots: cannot make %s: %s\n", out.string().c_str(), ec.message().c_str());
    return 1;
  }
  std::random_device rd;
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("skewers-screenshots-" + std::to_string(rd()) + "-" + std::to_string(rd()));

  Resources::SetAssetRoot(SKEWERS_ASSET_DIR);
  Debug::SetTerminalLevel(LogLevel::Error);  // the game's trace stays off the terminal
  if (!lang.empty()) LocalizeMgr::SetSystemLanguageOverride(lang);
  Dialogs::SetScriptedAnswer("");
  int failures = 0;
  for (const auto& [w, h] : sizes) {
    // Each size is a new player with a new record, so both sets show the same game.
    DataDirectory::Set(data / (std::to_string(w) + "x" + std::to_string(h)));
    KeyValueStore::ResetDefault();
    RandomHelper::SetSeed(seed);
    failures += Shoot(out, w, h, level).Run();
    KeyValueStore::ResetDefault();
  }
  DataDirectory::Set({});
  std::filesystem::remove_all(data, ec);
  return failures == 0 ? 0 : 1;
}
