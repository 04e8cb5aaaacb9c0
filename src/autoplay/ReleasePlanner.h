// ReleasePlanner: decides when to let go of a hanging food.
//
// A plan is made once for each food as it starts to hang (and again when the food strays from
// its predicted swing): the swing is followed in the release world for kHorizonSteps steps, and a
// release after every kCandidateEvery-th step is flown to where it lands. The landings do not
// change while the food keeps to its swing, so each frame only scores them again against what
// the board shows then: a landing on a skewer that completes an open order scores highest (more
// for an order running out of time, less for every extra food it carries), then one that brings
// a skewer closer to an order it can still take; a food that no skewer can use is better lost
// than spoiling a skewer, and a skewer that would fill up without completing anything is the worst.
// Moments whose neighbours land in the same place score more, since the tap may come a step late
// or early; a later moment costs a little, since the orders' time runs on.
#pragma once

#include <cstdint>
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
    /// swing[k - 1]: the food's motion after k more steps of hanging.
    std::vector<FoodMotion> swing;
    /// The ropes that were empty when it was made (a catch ring takes foods only onto an empty
    /// rope, and foods on the others are in the way).
    std::vector<bool> emptyRopes;
    /// The release moments tried (steps after baseStep) and where each lands.
    std::vector<int> steps;
    std::vector<Landing> landings;
  };

  struct Choice {
    /// Place in Plan::steps; -1 when the plan has no moment left.
    int candidate = -1;
    Landing landing;
    float score = 0;
  };

  /// Follows the swing of `food` on `rope` from its motion now and flies every candidate release.
  static Plan MakePlan(ReleaseSim& sim, const Food& food, const FoodJoint& rope, int ropeIndex,
                       const std::vector<bool>& emptyRopes, std::uint64_t baseStep);
  /// The best moment of `plan` still ahead of `nowStep` (the game world's step count), scored
  /// against `board` with the foods in flight `pending`.
  static Choice Choose(const Plan& plan, const Board& board, const std::vector<Pending>& pending,
                       std::uint64_t nowStep);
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
