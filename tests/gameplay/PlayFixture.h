// The game as it starts: the real start scene and the game's own assets on the virtual clock,
// with the player's data in a directory of the test's own, and helpers that start a level and
// tap the screen as the input panel will (a screen point turned into a world point through the
// game camera, handed to FoodMgr::ThrowFood).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "core/IDelegate.h"
#include "core/flow/CommonMgr.h"
#include "data/RandomHelper.h"
#include "gameplay/Food.h"
#include "gameplay/FoodJoint.h"
#include "gameplay/FoodMgr.h"
#include "gameplay/Level.h"
#include "gameplay/LevelMgr.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"
#include "support/GameGlobals.h"
#include "support/Harness.h"
#include "support/TempDir.h"

namespace skewers::testing {

/// The game time (ms) of every fire of one key.
struct HeardAt : IDelegate {
  std::vector<double> atMs;
};

class PlayTest : public EngineTest {
 protected:
  explicit PlayTest(std::uint64_t seed = 11) {
    RandomHelper::SetSeed(seed);
    Boot();
  }
  ~PlayTest() override {
    engine.reset();
    ResetGameGlobals();
  }

  /// Loads the start scene into the current engine and runs start-up.
  void Boot() {
    Resources::SetAssetRoot(SKEWERS_ASSET_DIR);
    DataDirectory::Set(dataDir.path());
    KeyValueStore::ResetDefault();
    ASSERT_NE(SceneLoader::LoadScene("scenes/Start"), nullptr);
    bus = Game::GetMgr<DelegateMgr>();
    foods = Game::GetMgr<FoodMgr>();
    levels = Game::GetMgr<LevelMgr>();
    common = Game::GetMgr<CommonMgr>();
    ASSERT_TRUE(bus && foods && levels && common);
    heard.clear();
    for (std::string_view key : {AllEvent::BeforeBeforeStart, AllEvent::BeforeStart, AllEvent::Start, AllEvent::Win,
                                 AllEvent::Lose, AllEvent::SpikeFood, AllEvent::NextFoods, AllEvent::CompleteOneOrder})
      Listen(key);
    RunFrames(3);
  }
  /// Ends this run and boots the game again in a fresh engine, with the same player data.
  void Reboot(std::uint64_t seed) {
    Restart({});
    RandomHelper::SetSeed(seed);
    Boot();
  }

  void Listen(std::string_view key) {
    auto h = std::make_shared<HeardAt>();
    bus->SubAcion(h.get(), [raw = h.get()] { raw->atMs.push_back(NowMs()); }, key);
    heard[std::string(key)] = h;
  }
  static double NowMs() { return static_cast<double>(Time::timeNs()) / 1e6; }
  std::vector<double>& At(std::string_view key) { return heard[std::string(key)]->atMs; }

  /// Starts level `index` as the level-jump panel does and runs until "游戏开始".
  Level& StartLevel(std::int32_t index) {
    levels->Faxing_Load(index);
    bus->FireAction(AllEvent::Evt_Start);
    RunUntil([&] { return !At(AllEvent::Start).empty(); }, 3000);
    EXPECT_TRUE(levels->curLevel);
    return *levels->curLevel.Get();
  }

  /// Runs frames until `done` holds, at most `maxMs` of game time; true when it held.
  bool RunUntil(const std::function<bool()>& done, double maxMs) {
    const double end = NowMs() + maxMs;
    while (!done()) {
      if (NowMs() >= end) return false;
      RunFrames(1);
    }
    return true;
  }

  /// The food hanging on a rope of the level nearest to `world`, or none.
  static Food* HangingFood(Level& level) {
    for (const Ref<FoodJoint>& j : level.foodJointList)
      if (j && j->fJoint && j->fJoint->connectedBody())
        return j->fJoint->connectedBody()->GetComponent<Food>();
    return nullptr;
  }

  /// The screen point (pixels) where `world` is shown.
  static Vector3 ScreenPointOf(Vector3 world) { return Camera::main()->WorldToScreenPoint(world); }
  /// A tap at screen point `screen`, as the input panel gives it to the food supply.
  void Tap(Vector3 screen) {
    const Vector3 world = Camera::main()->ScreenToWorldPoint(screen);
    foods->ThrowFood(world);
  }

  /// Every error line of the run: a complete game logs none while it plays.
  std::vector<std::string> UnexpectedErrors() const {
    std::vector<std::string> out;
    for (const auto& line : log.Lines())
      if (line.level == LogLevel::Error) out.push_back(line.text);
    return out;
  }

  TempDir dataDir{"play"};
  DelegateMgr* bus = nullptr;
  FoodMgr* foods = nullptr;
  LevelMgr* levels = nullptr;
  CommonMgr* common = nullptr;
  std::map<std::string, std::shared_ptr<HeardAt>> heard;
};

}  // namespace skewers::testing
