// PhysicTrajectoryMgr: shows where the hanging food would fly if it were let go — ten dots along
// its path, measured on an invisible copy of the food in a physics world of its own.
//
// Before its first frame it makes the scene "physicsScene" with a local world and the ten dots
// (from `marker`) in it. Every physics step it gives the copy ("targetCopy", made from the first
// food and kept for every later one) the target's position, velocity and angular velocity and
// moves the copy on ten steps of its world, each of (fixed step · 50) / max(10, the copy's
// speed) seconds, putting one dot where the copy is after each: above a speed of 10 the dots are
// about fixed step · 50 units of path apart, below it fixed step · 5 seconds apart. The copy flies
// alone in its world, so its steps are a free flight's (FreeFlight2D): to the bit where stepping
// the world would put it, without moving its twenty-odd convex pieces through the broad phase;
// the world itself is stepped only where the flight comes near something in it.
//
// It moves only its own copy. The game's world is stepped by the game alone, so a body falls
// exactly as far with the preview in the scene as without it, and pausing slows it as it should.
//
// The target is the food now hanging at the current rope anchor (FoodMgr::curFood): between a
// throw and the next food there is none, and the dots stay where they were. In a scene without a
// food supply the target is the body given to ChangeTarget (or set by the scene, as the elements
// sandbox does). The dots are hidden until they are first placed, and while no level is loaded. The preview scene and the dots last as long as
// the engine; the copy's renderers and behaviours are switched off (only its body and colliders
// take part), so it is never seen, never fades and never plays a sound.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/MonoSingleton.h"
#include "platform/physics/FreeFlight2D.h"

namespace skewers {

class FoodMgr;
class PhysicsScene2D;
class Rigidbody2D;
class Scene;

class PhysicTrajectoryMgr : public MonoSingleton<PhysicTrajectoryMgr> {
  SKEWERS_TYPE(PhysicTrajectoryMgr, MonoSingleton<PhysicTrajectoryMgr>, "Pellow.Gameplay.PhysicTrajectoryMgr")

 public:
  /// Number of dots.
  static constexpr int simulateCount = 10;
  /// Name of the preview scene and of the copy.
  static constexpr const char* kSceneName = "physicsScene";
  static constexpr const char* kCopyName = "targetCopy";

  /// Template of one dot (scene setting).
  std::string marker = "trajectory/Marker";
  /// The body being previewed.
  Ref<Rigidbody2D> target;
  /// The invisible copy in the preview scene; made once, then reused.
  Ref<Rigidbody2D> targetCopy;
  /// The dots, in the preview scene, nearest first.
  std::array<Ref<GameObject>, simulateCount> markers;
  /// Set while a copy is being driven.
  bool isOk = false;

  /// The scene that was active before the first frame, and the preview scene; null before it.
  Scene* mainScene() const { return mainScene_; }
  Scene* physicsScene() const { return physicsScene_; }

  /// Syncs the copy to the target and places the dots; runs every physics step.
  void ShowTrajectory();
  /// Previews the rigid body of `go` from now on (syncs the copy, places no dots). An object
  /// without a body clears the preview.
  void ChangeTarget(GameObject& go);
  /// Makes the preview scene with its world and the dots (once).
  void PreparePhysicsScene();
  /// Steps the copy ten times and puts a dot at each place.
  void CreateMarkers();
  /// Steps the copy has taken so far (ten a preview).
  std::uint64_t stepsTaken() const { return stepsTaken_; }
  /// Destroys the dots.
  void ClearMarkers();
  /// Hides the dots until they are placed again.
  void HideMarkers();

  void Start() override;
  void FixedUpdate() override;
  void Reflect(Reflector& r) override;

 private:
  /// Steps 2 and 3 of the preview: the copy made if needed and given the body's motion.
  void SyncCopy(Rigidbody2D& body);

  Ref<FoodMgr> foodMgr_;  // taken from the registry before the first frame; none without a food supply
  Scene* mainScene_ = nullptr;
  Scene* physicsScene_ = nullptr;
  PhysicsScene2D* world_ = nullptr;
  /// Follows the copy's flight through its empty world without stepping it.
  FreeFlight2D flight_;
  std::uint64_t stepsTaken_ = 0;
};

}  // namespace skewers
