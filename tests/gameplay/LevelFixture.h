// The level suites' fixture: the gameplay fixture plus the managers a running level reads (the
// configuration with the test tables of tests/fixtures/gameplay/_Configs, the save store in a
// data directory of the test's own, DataMgr and CommonMgr), a placed level, and helpers that
// put foods on skewers and listen to the order events.
//
// The test tables' orders (positions): 0 [1, 2] untimed, 1 [2, 2] 10 s, 2 [3] 20 s,
// 3 [1, 2, 2] untimed, 4 [2, 3] untimed, 5 [4] with time 0, 6 [4, 5] 5 s. Levels (indices):
// 0 [0]; 1 [2, 1, 0]; 2 [3, 4]; 3 [0, 3, 4, 0]; 4 [5, 6, 0] with interval 100 s and gravity -4;
// 5 [0, 9] (9 is not in the order table). Every interval but level 4's is 5 s.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "GameplayFixture.h"
#include "core/AllEvent.h"
#include "core/flow/CommonMgr.h"
#include "data/ConfigMgr.h"
#include "data/DataMgr.h"
#include "data/SaverMgr.h"
#include "gameplay/Level.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"
#include "support/Require.h"
#include "support/TempDir.h"

namespace skewers::testing {

/// Records the order index of every fire of one typed order event.
struct IndexRecorder : IDelegate {
  std::vector<std::int32_t> heard;
};

class LevelTest : public GameplayTest {
 protected:
  LevelTest() {
    DataDirectory::Set(dataDir.path());
    KeyValueStore::ResetDefault();
    Game::AddMgr<ConfigMgr>();
    Game::AddMgr<SaverMgr>(false);
    data = Game::AddMgr<DataMgr>();
    common = Game::AddMgr<CommonMgr>();
  }
  ~LevelTest() override {
    KeyValueStore::ResetDefault();
    DataDirectory::Set({});
  }

  /// Places `path` (a level template with a Level on its root) and initialises it with level
  /// record `index`, as the level loader does.
  Level& StartLevel(std::int32_t index, const std::string& path = "levels/ThreeSkewers") {
    GameObject& root = PlaceLevel(path);
    Level* level = Require(root.GetComponent<Level>(), "the Level on the root of " + path);
    level->Init(index);
    return *level;
  }

  /// Puts foods of `types` on skewer `s` of `level` one after another, each announced with
  /// "串食物" as the skewer tip does it, without the fall. The foods wait far to the side.
  void Put(Level& level, std::size_t s, std::initializer_list<std::int32_t> types) {
    Spike* spike = level.spikeList.at(s).Get();
    ASSERT_NE(spike, nullptr);
    for (std::int32_t type : types) {
      Food& food = SpawnFood({40.0f + 2.0f * static_cast<float>(parked++), 40}, &level.transform());
      food.orderType = type;
      food.GetComponent<Rigidbody2D>()->SetSimulated(false);
      spike->AddFood(food);
      bus->FireAction(AllEvent::SpikeFood);
    }
  }

  /// Order states of `level`, in order index order: 'o' open, 'c' completed, 'f' failed,
  /// '-' not shown.
  static std::string States(const Level& level) {
    std::string s;
    for (const OrderCfg& o : level.orderCfgArr)
      s += !o.isStarted ? '-' : o.scoreSupply > 0 ? 'o' : o.scoreSupply < 0 ? 'c' : 'f';
    return s;
  }

  /// Listens to the typed order event `key` (payload: the order index).
  std::shared_ptr<IndexRecorder> Record(std::string_view key) {
    auto recorder = std::make_shared<IndexRecorder>();
    bus->Sub<std::int32_t>(recorder.get(), [r = recorder.get()](std::int32_t i) { r->heard.push_back(i); }, key);
    recorders.push_back(recorder);
    return recorder;
  }

  TempDir dataDir{"level"};
  DataMgr* data = nullptr;
  CommonMgr* common = nullptr;
  int parked = 0;
  std::vector<std::shared_ptr<IndexRecorder>> recorders;
};

}  // namespace skewers::testing
