// The pause window of the real start scene, opened as the game opens it and used as a player
// uses it: it is drawn where its template places it over the dimmed game, takes no tap while it
// pops in, then its buttons close it and fire their keys. Also the program's --window flag.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "data/DataFixture.h"
#include "platform/render/RenderTestSupport.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/system/Window.h"
#include "support/Harness.h"
#include "support/HeadlessWindow.h"
#include "support/Pointer.h"
#include "support/TempDir.h"
#include "ui/UIMain.h"
#include "ui/UIMgr.h"

namespace skewers {
namespace {

struct Listener : IDelegate {};

// 540×960 screen: the canvas lays out 1080×1920 at 0.5; the panel's centre is 135 units (67 pixels) below the
// screen's, resume 250 units above it and home 25.
class PauseWindowTest : public testing::EngineTest {
 protected:
  static constexpr int kWidth = 540, kHeight = 960;

  PauseWindowTest() {
    DataDirectory::Set(dataDir.path());
    KeyValueStore::ResetDefault();
    window = testing::OpenHeadlessWindow(kWidth, kHeight);
    EXPECT_NE(SceneLoader::LoadScene("scenes/Start"), nullptr);
    RunFrames(1);
    ui = Game::GetMgr<UIMgr>();
    bus = Game::GetMgr<DelegateMgr>();
  }
  ~PauseWindowTest() override {
    window.reset();
    engine.reset();
    KeyValueStore::ResetDefault();
    DataDirectory::Set({});
  }

  /// Opens the pause window and runs until it takes taps (its pop-in and 5 frames more).
  UIMain& OpenPause() {
    ui->CreateMain("暂停");
    RunFrames(2);  // the template loads
    UIMain* pause = ui->Get("暂停");
    EXPECT_NE(pause, nullptr);
    RunFor(300 + 6 * 17);
    return *pause;
  }
  testing::Rgba At(int x, int y) {
    SurfacePtr pixels = window->ReadPixels();
    return testing::PixelAt(*pixels, x, kHeight - 1 - y);
  }
  void Tap(int x, int y) {
    skewers::testing::PushClick(x, kHeight - y);
    RunFrames(1);
  }

  static constexpr int kContinueY = 480 + 57, kHomeY = 480 - 55;  // the buttons' centres
  static constexpr int kBesideX = 30, kBesideY = 60;                 // below the panel's left corner

  testing::DataTempDir dataDir{"pause"};
  std::unique_ptr<Window> window;
  UIMgr* ui = nullptr;
  DelegateMgr* bus = nullptr;
};

TEST_F(PauseWindowTest, ItIsDrawnOverTheDimmedGameWhereItsTemplatePlacesIt) {
  const testing::Rgba before = At(kBesideX, kBesideY);
  OpenPause();
  const testing::Rgba dim = At(kBesideX, kBesideY), green = At(170, kContinueY), orange = At(170, kHomeY);
  EXPECT_LT(dim.r + dim.g + dim.b, (before.r + before.g + before.b) * 6 / 10)
      << "the screen beside the panel is dimmed: " << before << " -> " << dim;
  EXPECT_GT(green.g, green.r + 40) << green;
  EXPECT_GT(green.g, green.b + 40) << green;
  EXPECT_GT(orange.r, orange.b + 80) << orange;
  EXPECT_GT(orange.r, 200) << orange;
  const testing::Rgba panel = At(270, 480 + 200);
  EXPECT_GT(panel.r, 230) << "the panel's paper, where no button is: " << panel;
  EXPECT_GT(panel.g, 220) << panel;
  bool label = false;  // the white label "继续" across the button's middle
  for (int x = 230; x < 310 && !label; ++x) label = At(x, kContinueY + 4).Near(testing::kWhite, 30);
  EXPECT_TRUE(label);
}

TEST_F(PauseWindowTest, ContinueClosesTheWindowAndResumesButNotWhileItPopsIn) {
  Listener listener;
  std::vector<std::string> heard;
  bus->SubAcion(&listener, [&] { heard.push_back(std::string(AllEvent::Evt_GoOn)); }, AllEvent::Evt_GoOn);
  const testing::Rgba before = At(kBesideX, kBesideY);
  ui->CreateMain("暂停");
  RunFrames(2);
  Tap(270, kContinueY);
  EXPECT_TRUE(heard.empty()) << "no tap while the window pops in";

  RunFor(400);
  Tap(270, kContinueY);
  EXPECT_EQ(heard, std::vector<std::string>{std::string(AllEvent::Evt_GoOn)});
  RunFor(300);
  EXPECT_EQ(ui->Get("暂停")->currentLayer, EWindowLayer::Hiden);
  EXPECT_TRUE(At(kBesideX, kBesideY).Near(before, 12)) << "the game is no longer dimmed";
}

TEST_F(PauseWindowTest, HomeClosesTheWindowAndAsksForTheMainMenu) {
  Listener listener;
  int closes = 0;
  bus->SubAcion(&listener, [&] { ++closes; }, AllEvent::Evt_CloseInGameUI);
  UIMain& pause = OpenPause();
  Tap(270, kHomeY);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(pause.FsmState(), UIMain::State::Closed);
}

TEST(PauseWindowProgramTest, TheWindowFlagOpensTheWindowForAScreenshot) {
  testing::TempDir dir("window-flag");
  LogCapture log;
  CommandLine options;
  options.headless = true;
  options.frames = 40;
  options.window = "暂停";
  options.dataDir = (dir.path() / "data").string();
  options.stateDir = (dir.path() / "state").string();
  options.screenshot = (dir.path() / "pause.png").string();
  options.screenshotFrame = 40;
  EXPECT_EQ(RunGame(options), 0);
  EXPECT_TRUE(std::filesystem::exists(options.screenshot));
  EXPECT_FALSE(log.Contains("", LogLevel::Error)) << "the window opens cleanly";
}

}  // namespace
}  // namespace skewers
