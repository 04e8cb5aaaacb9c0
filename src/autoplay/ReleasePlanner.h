// ReleasePlanner: decides when to let go of a hanging food.
//
// A plan is made once for each food as it starts to hang (and again when the food strays from
// its predicted swing): the swing is followed in the release world for kHorizonSteps steps, and
// a release after every kCandidateEvery-th step is a moment that may be chosen. The landings do
// not change while the food keeps to its swing, so each frame only scores them again against
// what the board shows then: a landing on a skewer that completes an open order scores highest
// (more for an order running out of time, less for every extra food it carries), then one that
// brings a skewer closer to an order it can still take; a food that no skewer can use is better
// lost than spoiling a skewer, and a skewer that would fill up without completing anything is
// the worst. Moments whose neighbours land in the same place score more, since the tap may come
// a step late or early; a later moment costs a little, since the orders' time runs on.
//
// A moment is flown to where it lands only when a choice first needs it, and its landing is
// kept in the plan: the moments are looked at soonest first, and once the best found beats
// what any later one could be worth on this board (the best landing there is, less its wait),
// the later ones are not flown. A plan lives only as long as what its flights depend on: the
// rope, the ropes that hold foods (and so the foods in the way), the food's keeping to its
// swing, the length of a step and the level's colliders.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "autoplay/Board.h"
#include "autoplay/ReleaseSim.h"

namespace skewers {

class ReleasePlanner {
 public:
  /// Steps of swing looked ahead (3 s at the 0.02 s step: a whole swing of the longest ropes).
  static constexpr int kHorizonSteps = 150;
  /// Releases tried: after every this many steps.
  static constexpr int kCandidateEvery = 2;
  /// A food further than this from where its plan put it has strayed: plan it again (units).
  static constexpr float kStray = 0.06f;
  /// The swing is followed this many steps further whenever a choice or a look needs more of it.
  static constexpr int kSwingSteps = 30;

  /// A food thrown and not landed yet, with where it was sent.
  struct Pending {
    Ref<Food> food;
    std::int32_t type = 0;
    Landing landing;
    /// Game seconds (Time) of the throw.
    double thrownAt = 0;
    /// Game seconds since when the food has been switched off (inside a paired portal, or out
    /// of play); negative while it is on.
    double offSince = -1;
  };

  struct Plan {
    Ref<Food> food;
    int rope = -1;
    std::int32_t type = 0;
    /// The game world's step count when the plan was made.
    std::uint64_t baseStep = 0;
    /// swing[k - 1]: the food's motion after k more steps of hanging, followed as far as needed
    /// so far (at most `horizon` steps), on the rope `hangsOn`.
    std::vector<FoodMotion> swing;
    int horizon = 0;
    Ref<FoodJoint> hangsOn;
    /// The ropes that were empty when it was made (a catch ring takes foods only onto an empty
    /// rope, and foods on the others are in the way).
    std::vector<bool> emptyRopes;
    /// The release moments (steps after baseStep) and where each lands, for those flown so far
    /// (flown[i]); a plan without `flown` has every landing filled in.
    std::vector<int> steps;
    std::vector<Landing> landings;
    std::vector<bool> flown;
    /// What the flights of the plan are flown in: the other foods hanging when it was made,
    /// where they hung; the ropes a catch ring may hang the food on once it is let go; the
    /// length of a step then (seconds).
    std::vector<ReleaseSim::Obstacle> obstacles;
    std::vector<bool> ropesAfter;
    float stepSeconds = 0;
    /// Moments flown for this plan so far.
    int flights = 0;
  };

  struct Choice {
    /// Place in Plan::steps; -1 when the plan has no moment left.
    int candidate = -1;
    Landing landing;
    float score = 0;
  };

  /// Where moment i of a plan lands: a flight in the release world (Fly), or what a test says.
  using Flight = std::function<Landing(Plan& plan, int i)>;

  /// Follows the swing of `food` on `rope` from its motion now, with the other hanging foods
  /// `others` in the way; its moments are flown as choices need them (Choose).
  static Plan MakePlan(ReleaseSim& sim, const Food& food, const FoodJoint& rope, int ropeIndex,
                       const std::vector<bool>& emptyRopes, const std::vector<ReleaseSim::Obstacle>& others,
                       std::uint64_t baseStep);
  /// Whether `plan` still holds for its food, hanging on rope `rope` at `position` when the game
  /// world has run `nowStep` steps, with the ropes `emptyRopes` empty: the same rope, the same
  /// ropes holding foods (a food let go or caught changes what is in the way and what a catch
  /// ring may take), the food where the swing put it (within kStray), the same length of a
  /// step, and a few moments still ahead. Where the swing has not been followed that far yet,
  /// the food's place is not looked at (SwingTo first).
  static bool Holds(const Plan& plan, int rope, const std::vector<bool>& emptyRopes, Vector2 position,
                    std::uint64_t nowStep);
  /// Follows the swing of `plan` in `sim` until it holds at least `steps` steps (or the whole
  /// horizon); false when it cannot.
  static bool SwingTo(ReleaseSim& sim, Plan& plan, std::uint64_t steps);
  /// Lets the food of `plan` go at moment `i` in `sim` (with the plan's obstacles and ropes)
  /// and returns where it lands.
  static Landing Fly(ReleaseSim& sim, Plan& plan, int i);
  /// Where moment `i` of `plan` lands: flown by `fly` the first time it is asked, kept after.
  static const Landing& Land(Plan& plan, int i, const Flight& fly);
  /// The best moment of `plan` still ahead of `nowStep` (the game world's step count), scored
  /// against `board` with the foods in flight `pending`; flies through `fly` only the moments
  /// it needs. `caught`: a catch ring may hang the food again.
  static Choice Choose(Plan& plan, const Flight& fly, bool caught, const Board& board,
                       const std::vector<Pending>& pending, std::uint64_t nowStep);
  /// The same, flying in `sim`.
  static Choice Choose(Plan& plan, ReleaseSim& sim, const Board& board, const std::vector<Pending>& pending,
                       std::uint64_t nowStep);
  /// The same for a plan whose landings are all filled in.
  static Choice Choose(const Plan& plan, const Board& board, const std::vector<Pending>& pending,
                       std::uint64_t nowStep);
  /// What moment `i` of `plan` scores when chosen with the world at `nowStep`, `landing(j)`
  /// giving where moment j lands (the moment's neighbours count).
  static float Score(const Plan& plan, int i, const std::function<Landing(int)>& landing, const Board& board,
                     const std::vector<Pending>& pending, std::uint64_t nowStep);
  /// No landing of a food of `type` on `board`, at any time, is worth more than this; `caught`:
  /// a catch ring may hang the food again.
  static float BestValue(std::int32_t type, const Board& board, const std::vector<Pending>& pending, bool caught);
  /// What landing a food of `type` at `landing`, `releaseIn` seconds from now, is worth.
  static float Value(std::int32_t type, const Landing& landing, float releaseIn, const Board& board,
                     const std::vector<Pending>& pending);
  /// What adding a food of `type` to a skewer holding `held` is worth to the open `orders`;
  /// `others` are the other skewers' loads.
  static float SkewerValue(const std::vector<std::int32_t>& held, std::int32_t type,
                           const std::vector<Board::Order>& orders,
                           const std::vector<std::vector<std::int32_t>>& others);
};

}  // namespace skewers
