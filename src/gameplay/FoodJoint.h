// FoodJoint: a rope anchor, the fixed point a food hangs from.
//
// The anchor's distance joint is the rope: the food it holds is the joint's connected body, so
// the food swings below the anchor. The rope is as long as the level asset says, times the
// enclosing level's scale. The anchor's own body stays out of the simulation for the first
// 800 ms of its life. Each frame the anchor draws the rope as a two-point line and as a
// stretched rope sprite; an empty rope draws a zero-length line and hides the sprite.
//
// The anchor's active direct children that have neither a line renderer nor a body are its
// spawn points: new foods appear at the current one, which moves on after every throw from
// this anchor. Start anchors (`isStartPoint`) are the ones the level hands new foods to.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/QuilMono.h"
#include "platform/base/Math.h"
#include "platform/tasks/Task.h"

namespace skewers {

class DistanceJoint2D;
class Food;
class Level;
class LineRenderer;
class RopeSpriteRender;
class Rigidbody2D;

class FoodJoint : public QuilMono {
  SKEWERS_TYPE(FoodJoint, QuilMono, "Pellow.Gameplay.FoodJoint")

 public:
  /// The anchor's body is switched into the simulation this long after creation (ms, engine
  /// frame clock).
  static constexpr std::int64_t kBodyDelayMs = 800;

  /// New foods are spawned at this anchor. Set in the level asset.
  bool isStartPoint = false;
  /// The rope; its connected body is the held food, none when the rope is empty.
  Ref<DistanceJoint2D> fJoint;
  /// The anchor's own body; not simulated for the first 800 ms.
  Ref<Rigidbody2D> rb;
  /// Draws the rope from the anchor to the food.
  Ref<LineRenderer> lineRenderer;
  /// The stretched sprite along the rope: the first found on the anchor object or below it.
  Ref<RopeSpriteRender> ropeSpriteRender;
  /// Spawn points, in child order (see the file comment).
  std::vector<Ref<Transform>> foodPosList;
  /// The current spawn point.
  std::int32_t foodPosListIndex = 0;
  /// Extra chain links to create at start-up.
  std::int32_t jointCount = 0;
  /// Chain links; entry 0 comes from the level asset.
  std::vector<Ref<DistanceJoint2D>> jointList;

  /// The local scale of the enclosing level object, or zero when there is none.
  Vector3 ancesterScler() const;
  /// World position of the current spawn point (the index is clamped into the list first and
  /// stored back). Needs at least one spawn point; without one it logs an error and answers the
  /// anchor's own position.
  Vector3 curFoodPos();

  /// Hangs `food` on this rope: the joint takes the food's body. The caller sets isCentered.
  void AddFood(Food& food);
  /// Lets the held food go: it is no longer hanging and keeps its velocity.
  void ThrowFood();
  /// Moves to the next spawn point, wrapping to the first.
  void NextPosIndex();
  /// The nearest enclosing level object of `t` (t itself included), or none.
  static Level* FindAncestor(Transform& t);

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void Reflect(Reflector& r) override;

 private:
  /// Waits kBodyDelayMs on the frame clock, then puts the anchor's body into the simulation.
  Task<> SwitchBodyOnLater();
  /// Shows or hides the rope sprite.
  void SetRopeSpriteShown(RopeSpriteRender& sprite, bool shown);

  Ref<Transform> ancestors;
  std::array<Vector3, 2> posArr{};
};

}  // namespace skewers
