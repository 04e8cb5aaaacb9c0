#include "autoplay/ReleasePlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gameplay/Food.h"
#include "gameplay/FoodJoint.h"
#include "gameplay/Spike.h"

namespace skewers {
namespace {

using Types = std::vector<std::int32_t>;

/// Worth of a landing that leaves play (or comes to rest off every skewer): a food spent.
constexpr float kLost = -5;
/// Worth of a catch ring hanging the food again: another chance, some time spent.
constexpr float kCaught = 6;
/// Worth of a food that meets a skewer's tip while the skewer takes nothing.
constexpr float kLocked = -8;
/// A skewer of four foods that completes nothing is cleared: everything on it is lost.
constexpr float kCleared = -40;
/// Score for moments whose neighbours both land elsewhere (a tap a step off misses).
constexpr float kKnifeEdge = -15;
/// How long a skewer takes no food after it completed an order or filled up (seconds).
constexpr double kLockSeconds = static_cast<double>(Spike::kCompleteMs) / 1000.0;
/// A food is sent to a locked skewer only if it arrives this long after the lock ends (seconds):
/// one that reaches the tip while it is locked stays on it, untaken, even after the lock ends.
constexpr double kLockMargin = 0.15;
/// Cost per second of waiting for a moment.
constexpr float kPerSecond = 4;

int Count(const Types& t, std::int32_t v) { return static_cast<int>(std::count(t.begin(), t.end(), v)); }

/// Number of foods of `held` that `order` asks for (each food serves one entry).
int Matched(const Types& held, const Types& order) {
  Types left = order;
  int n = 0;
  for (std::int32_t t : held) {
    auto at = std::find(left.begin(), left.end(), t);
    if (at == left.end()) continue;
    *at = -1;
    ++n;
  }
  return n;
}

/// 0 for an untimed order, up to 25 for one about to run out.
float Urgency(const Board::Order& o) {
  if (o.timeNeed <= 0 || o.timeLeft < 0) return 0;
  return 25 * std::clamp(1 - o.timeLeft / o.timeNeed, 0.0f, 1.0f);
}

}  // namespace

float ReleasePlanner::SkewerValue(const Types& held, std::int32_t type, const std::vector<Board::Order>& orders,
                                  const std::vector<Types>& others) {
  if (orders.empty()) return kLost;
  Types with = held;
  with.push_back(type);
  const int size = static_cast<int>(with.size());
  float best = -std::numeric_limits<float>::infinity();
  bool completes = false;
  for (const Board::Order& o : orders) {
    const int need = static_cast<int>(o.types.size());
    const int have = Matched(with, o.types);
    const int haveBefore = Matched(held, o.types);
    const int extra = size - have;
    float v = 0;
    if (have == need) {
      completes = true;
      v = 100 - 12.0f * static_cast<float>(extra) + Urgency(o);
    } else if (Count(with, type) > Count(o.types, type)) {
      v = -25 - 8.0f * static_cast<float>(haveBefore);  // this food is one too many for the order
    } else if (size + (need - have) > Spike::kCapacity) {
      v = -30;  // the order no longer fits on this skewer
    } else {
      v = 15 + 12.0f * static_cast<float>(have) - 10.0f * static_cast<float>(extra) +
          Urgency(o) * static_cast<float>(have) / static_cast<float>(need);
      // Another skewer already further on with this order, and still wanting this food, makes
      // a second start on it worth less.
      for (const Types& other : others) {
        const int there = Matched(other, o.types);
        Types more = other;
        more.push_back(type);
        if (there >= have && Matched(more, o.types) > there) {
          v -= 10;
          break;
        }
      }
    }
    best = std::max(best, v);
  }
  if (!completes && size >= Spike::kCapacity) return kCleared;
  return best;
}

float ReleasePlanner::Value(std::int32_t type, const Landing& landing, float releaseIn, const Board& board,
                            const std::vector<Pending>& pending) {
  switch (landing.kind) {
    case Landing::Kind::Gone:
      return kLost;
    case Landing::Kind::Caught:
      return kCaught;
    case Landing::Kind::Skewer:
      break;
  }
  if (landing.index < 0 || static_cast<std::size_t>(landing.index) >= board.skewers.size()) return kLost;
  const auto s = static_cast<std::size_t>(landing.index);
  const float arrives = releaseIn + landing.seconds;
  std::vector<Types> loads;
  for (std::size_t i = 0; i < board.skewers.size(); ++i) {
    const Board::Skewer& k = board.skewers[i];
    // A locked skewer is empty once it takes foods again.
    loads.push_back(k.locked ? Types{} : k.types);
  }
  const Board::Skewer& target = board.skewers[s];
  if (target.locked && !(target.unlockIn > 0 && target.unlockIn + kLockMargin < arrives)) return kLocked;
  // Foods still in the air count where they were sent. One that completes an order there, or
  // fills the skewer up, locks it for a while and empties it: a food arriving meanwhile is lost.
  std::vector<const Pending*> coming;
  for (const Pending& p : pending)
    if (p.landing.kind == Landing::Kind::Skewer && p.landing.index >= 0 &&
        static_cast<std::size_t>(p.landing.index) < loads.size())
      coming.push_back(&p);
  std::stable_sort(coming.begin(), coming.end(), [](const Pending* a, const Pending* b) {
    return a->thrownAt + a->landing.seconds < b->thrownAt + b->landing.seconds;
  });
  const double arrivesAt = board.now + arrives;
  for (const Pending* p : coming) {
    const auto at = static_cast<std::size_t>(p->landing.index);
    const double landsAt = p->thrownAt + p->landing.seconds;
    if (at != s) {
      loads[at].push_back(p->type);
      continue;
    }
    if (landsAt > arrivesAt) continue;  // it comes after this one
    loads[s].push_back(p->type);
    bool completes = false;
    for (const Board::Order& o : board.orders) completes |= Matched(loads[s], o.types) == static_cast<int>(o.types.size());
    if (completes || static_cast<int>(loads[s].size()) >= Spike::kCapacity) {
      if (arrivesAt < landsAt + kLockSeconds + kLockMargin) return kLocked;
      loads[s].clear();
    }
  }
  std::vector<Types> others;
  for (std::size_t i = 0; i < loads.size(); ++i)
    if (i != s) others.push_back(loads[i]);
  return SkewerValue(loads[s], type, board.orders, others);
}

ReleasePlanner::Plan ReleasePlanner::MakePlan(ReleaseSim& sim, const Food& food, const FoodJoint& rope,
                                              int ropeIndex, const std::vector<bool>& emptyRopes,
                                              std::uint64_t baseStep) {
  Plan plan;
  plan.food = const_cast<Food&>(food);
  plan.rope = ropeIndex;
  plan.type = food.orderType;
  plan.baseStep = baseStep;
  plan.emptyRopes = emptyRopes;
  plan.swing = sim.Swing(food, rope, FoodMotion::Of(food), kHorizonSteps);
  // Once let go, the rope it hung on is empty: a catch ring of that rope may take it back.
  std::vector<bool> empty = emptyRopes;
  if (ropeIndex >= 0 && static_cast<std::size_t>(ropeIndex) < empty.size()) empty[static_cast<std::size_t>(ropeIndex)] = true;
  for (int k = kCandidateEvery; k <= static_cast<int>(plan.swing.size()); k += kCandidateEvery) {
    plan.steps.push_back(k);
    plan.landings.push_back(sim.Fly(food, plan.swing[static_cast<std::size_t>(k - 1)], empty));
  }
  return plan;
}

ReleasePlanner::Choice ReleasePlanner::Choose(const Plan& plan, const Board& board, const std::vector<Pending>& pending,
                                              std::uint64_t nowStep) {
  Choice best;
  const float step = ReleaseSim::StepSeconds();
  const auto n = static_cast<int>(plan.steps.size());
  for (int i = 0; i < n; ++i) {
    const std::uint64_t at = plan.baseStep + static_cast<std::uint64_t>(plan.steps[static_cast<std::size_t>(i)]);
    // The tap is taken in the next frame, after that frame's step: a moment must be a step ahead.
    if (at <= nowStep) continue;
    const Landing& l = plan.landings[static_cast<std::size_t>(i)];
    const float releaseIn = static_cast<float>(at - nowStep) * step;
    float score = Value(plan.type, l, releaseIn, board, pending) - kPerSecond * releaseIn;
    const bool before = i > 0 && plan.landings[static_cast<std::size_t>(i - 1)].SamePlace(l);
    const bool after = i + 1 < n && plan.landings[static_cast<std::size_t>(i + 1)].SamePlace(l);
    const bool before2 = before && i > 1 && plan.landings[static_cast<std::size_t>(i - 2)].SamePlace(l);
    const bool after2 = after && i + 2 < n && plan.landings[static_cast<std::size_t>(i + 2)].SamePlace(l);
    if (!before && !after) score += kKnifeEdge;
    else if (before && after) score += (before2 && after2) ? 4 : 2;
    if (best.candidate < 0 || score > best.score) {
      best.candidate = i;
      best.landing = l;
      best.score = score;
    }
  }
  return best;
}

}  // namespace skewers
