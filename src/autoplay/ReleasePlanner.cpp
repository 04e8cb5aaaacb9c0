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
/// Score for a moment inside a run of five alike landings (the most neighbours can add).
constexpr float kBestNeighbours = 4;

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
                                              const std::vector<ReleaseSim::Obstacle>& others, std::uint64_t baseStep) {
  Plan plan;
  plan.food = const_cast<Food&>(food);
  plan.rope = ropeIndex;
  plan.type = food.orderType;
  plan.baseStep = baseStep;
  plan.emptyRopes = emptyRopes;
  plan.obstacles = others;
  plan.stepSeconds = ReleaseSim::StepSeconds();
  sim.SetObstacles(plan.obstacles);
  plan.hangsOn = const_cast<FoodJoint&>(rope);
  plan.horizon = kHorizonSteps;
  plan.swing = sim.Swing(food, rope, FoodMotion::Of(food), std::min(kSwingSteps, kHorizonSteps), plan.stepSeconds);
  // Once let go, the rope it hung on is empty: a catch ring of that rope may take it back.
  plan.ropesAfter = emptyRopes;
  if (ropeIndex >= 0 && static_cast<std::size_t>(ropeIndex) < plan.ropesAfter.size())
    plan.ropesAfter[static_cast<std::size_t>(ropeIndex)] = true;
  const int swung = plan.swing.size() < static_cast<std::size_t>(kSwingSteps) ? static_cast<int>(plan.swing.size()) : plan.horizon;
  for (int k = kCandidateEvery; k <= swung; k += kCandidateEvery) plan.steps.push_back(k);
  plan.landings.resize(plan.steps.size());
  plan.flown.assign(plan.steps.size(), false);
  return plan;
}

bool ReleasePlanner::Holds(const Plan& plan, int rope, const std::vector<bool>& emptyRopes, Vector2 position,
                           std::uint64_t nowStep) {
  if (plan.rope != rope || plan.emptyRopes != emptyRopes || plan.stepSeconds != ReleaseSim::StepSeconds()) return false;
  if (nowStep < plan.baseStep) return false;
  const std::uint64_t k = nowStep - plan.baseStep;
  if (k > 0 && k <= plan.swing.size() &&
      !(Vector2::Distance(plan.swing[static_cast<std::size_t>(k - 1)].position, position) < kStray))
    return false;
  // Kept only while it still looks ahead by a few moments.
  return k + 4 * kCandidateEvery < static_cast<std::uint64_t>(std::max(plan.horizon, static_cast<int>(plan.swing.size())));
}

bool ReleasePlanner::SwingTo(ReleaseSim& sim, Plan& plan, std::uint64_t steps) {
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(steps, static_cast<std::uint64_t>(plan.horizon)));
  if (plan.swing.size() >= want) return true;
  const Food* food = plan.food.Get();
  const FoodJoint* rope = plan.hangsOn.Get();
  if (!food || !rope || plan.swing.empty()) return false;
  // On from where the swing got to, in the world it was followed in.
  sim.SetObstacles(plan.obstacles);
  const std::size_t more = std::min(std::max(want - plan.swing.size(), static_cast<std::size_t>(kSwingSteps)),
                                    static_cast<std::size_t>(plan.horizon) - plan.swing.size());
  const FoodMotion from = plan.swing.back();
  std::vector<FoodMotion> next = sim.Swing(*food, *rope, from, static_cast<int>(more), plan.stepSeconds);
  if (next.empty()) {
    plan.horizon = static_cast<int>(plan.swing.size());  // the world cannot follow it further
    return false;
  }
  plan.swing.insert(plan.swing.end(), std::make_move_iterator(next.begin()), std::make_move_iterator(next.end()));
  return plan.swing.size() >= want;
}

Landing ReleasePlanner::Fly(ReleaseSim& sim, Plan& plan, int i) {
  const Food* food = plan.food.Get();
  const auto k = static_cast<std::size_t>(plan.steps[static_cast<std::size_t>(i)]);
  SwingTo(sim, plan, k);
  if (!food || k < 1 || k > plan.swing.size()) return {};
  sim.SetObstacles(plan.obstacles);
  return sim.Fly(*food, plan.swing[k - 1], plan.ropesAfter, plan.stepSeconds);
}

const Landing& ReleasePlanner::Land(Plan& plan, int i, const Flight& fly) {
  const auto at = static_cast<std::size_t>(i);
  if (at < plan.flown.size() && !plan.flown[at]) {
    plan.landings[at] = fly(plan, i);
    plan.flown[at] = true;
    ++plan.flights;
  }
  return plan.landings[at];
}

float ReleasePlanner::Score(const Plan& plan, int i, const std::function<Landing(int)>& landing, const Board& board,
                            const std::vector<Pending>& pending, std::uint64_t nowStep) {
  const auto n = static_cast<int>(plan.steps.size());
  const std::uint64_t at = plan.baseStep + static_cast<std::uint64_t>(plan.steps[static_cast<std::size_t>(i)]);
  const float releaseIn = static_cast<float>(at > nowStep ? at - nowStep : 0) * ReleaseSim::StepSeconds();
  const Landing l = landing(i);
  float score = Value(plan.type, l, releaseIn, board, pending) - kPerSecond * releaseIn;
  const bool before = i > 0 && landing(i - 1).SamePlace(l);
  const bool after = i + 1 < n && landing(i + 1).SamePlace(l);
  const bool before2 = before && i > 1 && landing(i - 2).SamePlace(l);
  const bool after2 = after && i + 2 < n && landing(i + 2).SamePlace(l);
  if (!before && !after) score += kKnifeEdge;
  else if (before && after) score += (before2 && after2) ? kBestNeighbours : 2;
  return score;
}

namespace {

/// The moments of `plan` still ahead, scored soonest first; `landing(i)` gives where moment i
/// lands. Once the best found beats what a later moment could score at most (`ceiling`, the
/// best landing there is, less its wait, with the best neighbours' bonus), no later moment can
/// win and none is looked at.
ReleasePlanner::Choice ChooseBy(const ReleasePlanner::Plan& plan, const Board& board,
                                const std::vector<ReleasePlanner::Pending>& pending, std::uint64_t nowStep,
                                float ceiling, const std::function<Landing(int)>& landing) {
  ReleasePlanner::Choice best;
  const float step = ReleaseSim::StepSeconds();
  const auto n = static_cast<int>(plan.steps.size());
  for (int i = 0; i < n; ++i) {
    const std::uint64_t at = plan.baseStep + static_cast<std::uint64_t>(plan.steps[static_cast<std::size_t>(i)]);
    // The tap is taken in the next frame, after that frame's step: a moment must be a step ahead.
    if (at <= nowStep) continue;
    const float releaseIn = static_cast<float>(at - nowStep) * step;
    if (best.candidate >= 0 && ceiling - kPerSecond * releaseIn + kBestNeighbours <= best.score) break;
    const float score = ReleasePlanner::Score(plan, i, landing, board, pending, nowStep);
    if (best.candidate < 0 || score > best.score) {
      best.candidate = i;
      best.landing = landing(i);
      best.score = score;
    }
  }
  return best;
}

}  // namespace

ReleasePlanner::Choice ReleasePlanner::Choose(Plan& plan, const Flight& fly, bool caught, const Board& board,
                                              const std::vector<Pending>& pending, std::uint64_t nowStep) {
  return ChooseBy(plan, board, pending, nowStep, BestValue(plan.type, board, pending, caught),
                  [&](int i) { return Land(plan, i, fly); });
}

ReleasePlanner::Choice ReleasePlanner::Choose(Plan& plan, ReleaseSim& sim, const Board& board,
                                              const std::vector<Pending>& pending, std::uint64_t nowStep) {
  return Choose(plan, [&sim](Plan& p, int i) { return Fly(sim, p, i); }, sim.CanCatch(plan.ropesAfter), board,
                pending, nowStep);
}

ReleasePlanner::Choice ReleasePlanner::Choose(const Plan& plan, const Board& board, const std::vector<Pending>& pending,
                                              std::uint64_t nowStep) {
  const bool caught = std::any_of(plan.landings.begin(), plan.landings.end(),
                                  [](const Landing& l) { return l.kind == Landing::Kind::Caught; });
  return ChooseBy(plan, board, pending, nowStep, BestValue(plan.type, board, pending, caught),
                  [&](int i) { return plan.landings[static_cast<std::size_t>(i)]; });
}

float ReleasePlanner::BestValue(std::int32_t type, const Board& board, const std::vector<Pending>& pending,
                                bool caught) {
  float best = caught ? std::max(kLost, kCaught) : kLost;
  // What a landing on a skewer is worth changes only with its arrival against a few moments:
  // the skewer's unlock, and each food in the air to it landing and the lock that may follow.
  // Trying each of those moments and one between each two (and one before and after all)
  // tries every worth it can have.
  std::vector<double> moments;
  for (std::size_t s = 0; s < board.skewers.size(); ++s) {
    moments.clear();
    const Board::Skewer& k = board.skewers[s];
    if (k.locked) moments.push_back(static_cast<double>(k.unlockIn) + kLockMargin);
    for (const Pending& p : pending) {
      if (p.landing.kind != Landing::Kind::Skewer || p.landing.index != static_cast<int>(s)) continue;
      const double landsIn = p.thrownAt + p.landing.seconds - board.now;
      moments.push_back(landsIn);
      moments.push_back(landsIn + kLockSeconds + kLockMargin);
    }
    std::sort(moments.begin(), moments.end());
    moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
    std::vector<double> tries;
    if (moments.empty()) tries.push_back(1);
    else {
      tries.push_back(moments.front() - 1);
      tries.push_back(moments.back() + 1);
    }
    for (std::size_t i = 0; i < moments.size(); ++i) {
      tries.push_back(moments[i]);
      if (i + 1 < moments.size()) tries.push_back((moments[i] + moments[i + 1]) / 2);
    }
    for (double t : tries) {
      const Landing on{Landing::Kind::Skewer, static_cast<int>(s), static_cast<float>(t)};
      best = std::max(best, Value(type, on, 0, board, pending));
    }
  }
  return best;
}

}  // namespace skewers
