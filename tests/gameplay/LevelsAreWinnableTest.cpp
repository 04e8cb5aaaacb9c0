// Every designed level can be won by a careful player: a headless player that taps at world
// points on the virtual clock, as the input panel does, wins each of them.
//
// The player learns a level before it plays it. A food comes onto its rope the same way every
// time it comes from the same spawn point (its "situation": the rope that holds it and where it
// first hangs), so the moment it is let go decides where it lands. First the player tries every
// release moment along the swing, 0 to 2.4 s after the food hangs in steps of 150 ms, for every
// situation it meets, and notes where each food landed (on which skewer, or nowhere). Then it
// plays: for each food it picks the skewer that helps an open order most (or nowhere, for a
// food no order can use) and lets the food go at a moment that, in its notes, lands there, with
// neighbouring moments landing there too where it can. Landings that go otherwise are noted and
// the play goes on; if the level is lost it learns from the play and tries again, three times
// at most. Each attempt is a fresh start of the game with the same seed, so the foods come in
// the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "PlayFixture.h"
#include "core/flow/CommonMgr.h"
#include "gameplay/Spike.h"

namespace skewers::testing {
namespace {

constexpr int kLevelCount = 30;
/// Release moments tried along a swing (ms after the food first hangs).
constexpr int kDelayStepMs = 150;
constexpr int kDelayMaxMs = 2400;
/// A thrown food that neither lands nor leaves play in this time has come to rest somewhere.
constexpr double kFlightLimitMs = 5000;
/// A paired portal hides a food for 400 ms; one switched off longer than this has left play.
constexpr double kHiddenLimitMs = 700;
/// Where a thrown food ended up: a skewer's position in the level's skewer list, or one of these.
constexpr int kNowhere = -1;  // left play, or came to rest off every skewer
constexpr int kCaught = -2;   // a catch radius hung it on a rope again

/// The rope that holds a food and where it first hangs (in tenths of a unit).
using Situation = std::tuple<int, int, int>;

/// Where the foods of each situation landed, by release moment.
struct Notes {
  std::map<Situation, std::map<int, std::vector<int>>> landed;

  /// The one landing every try of `delay` gave, or none when they disagree or it was not tried.
  std::optional<int> Sure(const Situation& s, int delay) const {
    auto it = landed.find(s);
    if (it == landed.end()) return std::nullopt;
    auto d = it->second.find(delay);
    if (d == it->second.end() || d->second.empty()) return std::nullopt;
    for (int l : d->second)
      if (l != d->second.front()) return std::nullopt;
    return d->second.front();
  }
  bool Tried(const Situation& s, int delay) const {
    auto it = landed.find(s);
    return it != landed.end() && it->second.count(delay);
  }
  /// The release moment that lands on `target` with the most neighbours doing the same; the
  /// earliest among equals. None when no tried moment lands there.
  std::optional<int> MomentFor(const Situation& s, int target) const {
    std::optional<int> best;
    int bestRun = -1;
    for (int d = 0; d <= kDelayMaxMs; d += kDelayStepMs) {
      if (Sure(s, d) != target) continue;
      int run = 0;
      for (int k = 1; k <= 3; ++k) {
        const bool before = d - k * kDelayStepMs >= 0 && Sure(s, d - k * kDelayStepMs) == target;
        const bool after = d + k * kDelayStepMs <= kDelayMaxMs && Sure(s, d + k * kDelayStepMs) == target;
        if (!before || !after) break;
        ++run;
      }
      if (run > bestRun) {
        best = d;
        bestRun = run;
      }
    }
    return best;
  }
  /// The landings each situation can reach, for messages.
  std::string Describe() const {
    std::ostringstream out;
    for (const auto& [s, byDelay] : landed) {
      std::set<int> reach;
      for (const auto& [d, ls] : byDelay) reach.insert(ls.begin(), ls.end());
      out << " [rope " << std::get<0>(s) << " at (" << std::get<1>(s) / 10.0 << ", " << std::get<2>(s) / 10.0
          << "):";
      for (int l : reach) out << ' ' << l;
      out << ']';
    }
    return out.str();
  }
};

/// What one play of a level showed.
struct Outcome {
  bool won = false;
  bool lost = false;
  int throws = 0;
  double seconds = 0;  // from "游戏开始" to the win or the end
  int stars = -1;
  float leastTimeLeft = 1e9f;  // the least time any timed order had left while it was open (s)
  std::vector<std::string> timedOrders;  // per timed order: the seconds it took of its limit
};

class LevelsAreWinnableTest : public PlayTest, public ::testing::WithParamInterface<int> {
 protected:
  struct InFlight {
    Ref<Food> food;
    Situation situation;
    int delay = 0;
    double thrownAt = 0;
    double hiddenSince = -1;  // when it was last seen switched off
  };

  /// Where `food` is now: a skewer position, kCaught, kNowhere, or none while it still flies.
  static std::optional<int> WhereIs(Level& level, InFlight& f, double now) {
    Food* food = f.food.Get();
    if (!food || food->isDied) return kNowhere;
    if (!food->gameObject().activeInHierarchy()) {
      if (f.hiddenSince < 0) f.hiddenSince = now;
      if (now - f.hiddenSince > kHiddenLimitMs) return kNowhere;
      return std::nullopt;
    }
    f.hiddenSince = -1;
    const double flownMs = now - f.thrownAt;
    if (food->isSpiked) {
      for (std::size_t i = 0; i < level.spikeList.size(); ++i)
        if (level.spikeList[i] && food->transform().parent() == &level.spikeList[i]->transform())
          return static_cast<int>(i);
      return kNowhere;
    }
    if (food->isCentered) return kCaught;
    if (flownMs > kFlightLimitMs) return kNowhere;
    return std::nullopt;
  }

  Situation SituationOf(Level& level, Food& food) const {
    int rope = -1;
    for (std::size_t i = 0; i < level.foodJointList.size(); ++i) {
      const Ref<FoodJoint>& j = level.foodJointList[i];
      if (j && j->fJoint && j->fJoint->connectedBody() && j->fJoint->connectedBody()->GetComponent<Food>() == &food)
        rope = static_cast<int>(i);
    }
    const Vector3 p = food.transform().position();
    return {rope, static_cast<int>(std::lround(p.x * 10)), static_cast<int>(std::lround(p.y * 10))};
  }

  /// The types the open shown orders still ask for, per order.
  static std::vector<std::vector<std::int32_t>> OpenOrders(Level& level) {
    std::vector<std::vector<std::int32_t>> open;
    for (std::int32_t i : level.curOrderCfgArr) {
      const OrderCfg& o = level.orderCfgArr.at(static_cast<std::size_t>(i));
      if (o.scoreSupply > 0) open.push_back(o.typeArr);
    }
    return open;
  }
  /// True when the multiset `part` is inside the multiset `whole`.
  static bool Inside(std::vector<std::int32_t> part, std::vector<std::int32_t> whole) {
    std::sort(part.begin(), part.end());
    std::sort(whole.begin(), whole.end());
    return std::includes(whole.begin(), whole.end(), part.begin(), part.end());
  }

  /// The landings to aim a food of `type` at, best first: skewers that help an open order
  /// (the nearest to completing it first), then nowhere, then skewers that help no order.
  static std::vector<int> Targets(Level& level, std::int32_t type, const std::vector<InFlight>& flying,
                                  const std::map<const Food*, int>& aimedAt) {
    std::vector<std::vector<std::int32_t>> held = level.spikeOrdersArr();
    for (const InFlight& f : flying) {
      auto a = aimedAt.find(f.food.Get());
      if (f.food && a != aimedAt.end() && a->second >= 0 && static_cast<std::size_t>(a->second) < held.size())
        held[static_cast<std::size_t>(a->second)].push_back(f.food->orderType);
    }
    const auto open = OpenOrders(level);
    std::vector<std::pair<int, int>> scored;  // (score, skewer)
    std::vector<int> useless;
    for (std::size_t s = 0; s < held.size(); ++s) {
      const Spike* spike = level.spikeList[s].Get();
      std::vector<std::int32_t> with = held[s];
      with.push_back(type);
      int score = -1;
      for (const auto& order : open) {
        if (!Inside(with, order)) continue;
        const int progress = static_cast<int>(with.size()) * 10 + (with.size() == order.size() ? 100 : 0);
        score = std::max(score, progress);
      }
      if (spike && (spike->onClearLock || spike->onCompLock)) score = score >= 0 ? 1 : -1;
      if (score >= 0) scored.emplace_back(score, static_cast<int>(s));
      else useless.push_back(static_cast<int>(s));
    }
    std::stable_sort(scored.begin(), scored.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<int> targets;
    for (auto& [score, s] : scored) targets.push_back(s);
    targets.push_back(kNowhere);
    // A skewer that already serves no order spoils nothing more; an empty one last.
    std::stable_sort(useless.begin(), useless.end(), [&](int a, int b) {
      return held[static_cast<std::size_t>(a)].size() > held[static_cast<std::size_t>(b)].size();
    });
    targets.insert(targets.end(), useless.begin(), useless.end());
    return targets;
  }

  /// Plays the level at `index` from a fresh start of the game. Learning, every food is let go
  /// at a release moment not yet tried in its situation; playing, at the moment that serves the
  /// orders best. Either way each landing is noted.
  Outcome PlayOnce(int index, Notes& notes, bool learning, double maxMs) {
    Outcome out;
    Reboot(11);
    Level& level = StartLevel(index);
    const double start = NowMs();
    Ref<Food> hanging;
    double releaseAt = 0;
    Situation situation{};
    int delay = 0;
    std::vector<InFlight> flying;
    std::map<const Food*, int> aimedAt;
    int foodsSinceNewSituation = 0;
    std::set<Situation> seen;
    std::vector<float> lastTimer;  // per order: its time left when last seen open; -1 once done
    while (NowMs() - start < maxMs) {
      if (!At(AllEvent::Win).empty()) {
        out.won = true;
        break;
      }
      if (!At(AllEvent::Lose).empty()) {
        out.lost = true;
        break;
      }
      lastTimer.resize(level.orderCfgArr.size(), -1);
      for (std::size_t i = 0; i < level.orderCfgArr.size(); ++i) {
        const OrderCfg& o = level.orderCfgArr[i];
        if (!o.isStarted || o.timeNeed <= 0) continue;
        if (o.scoreSupply > 0) {
          out.leastTimeLeft = std::min(out.leastTimeLeft, level.orderTimerArr[i]);
          lastTimer[i] = level.orderTimerArr[i];
        } else if (lastTimer[i] >= 0) {
          std::ostringstream took;
          for (std::size_t k = 0; k < o.typeArr.size(); ++k) took << (k ? "-" : "[") << o.typeArr[k];
          took << "] " << static_cast<int>(std::lround(o.timeNeed - lastTimer[i])) << "/" << o.timeNeed;
          out.timedOrders.push_back(took.str());
          lastTimer[i] = -1;
        }
      }

      Food* now = HangingFood(level);
      if (now && now != hanging.Get()) {
        hanging = now;
        situation = SituationOf(level, *now);
        if (seen.insert(situation).second) foodsSinceNewSituation = 0;
        else ++foodsSinceNewSituation;
        if (learning) {
          delay = 0;
          while (delay <= kDelayMaxMs && notes.Tried(situation, delay)) delay += kDelayStepMs;
          if (delay > kDelayMaxMs) delay = 0;
        } else {
          delay = 0;
          for (int target : Targets(level, now->orderType, flying, aimedAt)) {
            if (auto moment = notes.MomentFor(situation, target)) {
              delay = *moment;
              aimedAt[now] = target;
              break;
            }
          }
        }
        releaseAt = NowMs() + delay;
      }
      if (now && now == hanging.Get() && NowMs() >= releaseAt && foods->canThrowNow() && !now->isDied) {
        Tap(ScreenPointOf(now->transform().position()));
        if (!now->isCentered) {
          flying.push_back({hanging, situation, delay, NowMs(), -1});
          hanging = nullptr;
          ++out.throws;
        }
      }
      for (auto it = flying.begin(); it != flying.end();) {
        if (auto where = WhereIs(level, *it, NowMs())) {
          notes.landed[it->situation][it->delay].push_back(*where);
          it = flying.erase(it);
        } else {
          ++it;
        }
      }
      if (learning && flying.empty() && !hanging && foodsSinceNewSituation >= 4) {
        bool allTried = true;
        for (const Situation& s : seen)
          for (int d = 0; d <= kDelayMaxMs; d += kDelayStepMs) allTried &= notes.Tried(s, d);
        if (allTried) break;
      }
      RunFrames(1);
    }
    out.seconds = (NowMs() - start) / 1000;
    if (out.won) out.stars = common->starCount;
    return out;
  }
};

TEST_P(LevelsAreWinnableTest, ACarefulPlayerWinsTheLevel) {
  const int index = GetParam();
  Notes notes;
  // Learning: as many plays as it takes to try every release moment in every situation met.
  for (int run = 0; run < 12; ++run) {
    const std::size_t before = notes.landed.size();
    std::size_t tries = 0;
    for (auto& [s, d] : notes.landed) tries += d.size();
    PlayOnce(index, notes, true, 240000);
    std::size_t after = 0;
    for (auto& [s, d] : notes.landed) after += d.size();
    if (notes.landed.size() == before && after == tries) break;
  }
  Outcome best;
  for (int attempt = 0; attempt < 3 && !best.won; ++attempt) {
    log.Clear();
    best = PlayOnce(index, notes, false, 300000);
  }
  EXPECT_TRUE(best.won) << "level " << index << (best.lost ? ": lost" : ": neither won nor lost") << " after "
                        << best.throws << " throws; where the foods can land:" << notes.Describe();
  EXPECT_FALSE(log.Contains("", LogLevel::Error)) << "level " << index;
  std::cout << "level " << index << ": won " << best.won << " in " << best.seconds << " s, " << best.throws
            << " throws, " << best.stars << " stars, least time left "
            << (best.leastTimeLeft > 1e8f ? -1.0f : best.leastTimeLeft) << " s; timed orders took (s of their limit):";
  for (const std::string& t : best.timedOrders) std::cout << ' ' << t;
  if (best.timedOrders.empty()) std::cout << " none";
  std::cout << ";" << notes.Describe() << "\n";
}

INSTANTIATE_TEST_SUITE_P(EveryDesignedLevel, LevelsAreWinnableTest, ::testing::Range(0, kLevelCount),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace skewers::testing
