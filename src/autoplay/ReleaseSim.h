// ReleaseSim: a physics world of the autoplay player's own, in which it tries out letting go of
// a hanging food before it taps.
//
// The world is a copy of what a food meets in the running level: every collider of the level
// (walls, skewer shafts and bottoms, skewer tips, bumpers, element triggers; the foods' own are
// left out) is copied into a scene of its own with a local world, at the collider's world
// placement, with its shape, trigger flag, friction, bounciness and layer. Force areas get an
// AreaEffector2D with the same push. What the level's elements do to a free food is played by
// the copy's own rules, written from what a player sees them do: a skewer tip catches it, an
// electric bar or a removal area takes it out of play, a booster speeds it up once, an enlarger
// grows it once, a one-way portal moves it to its exit as it leaves, a paired portal takes it in
// from one side and sends it out of the other end 400 ms later, and a catch ring hangs it on an
// empty rope as it leaves the ring.
//
// One food body lives in the world. Swing() hangs it on a rope copy at the real food's motion and
// records where the swing takes it, step by step; Fly() lets it go from one such motion and
// follows it until it lands. The world is stepped only here, never by the engine, and nothing in
// it is drawn or heard; the game's own objects are only read.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/base/Math.h"
#include "platform/scene/Object.h"

namespace skewers {

class Collider2D;
class DistanceJoint2D;
class Engine;
class Food;
class FoodJoint;
class GameObject;
class Level;
class LevelEle_DoublePortal;
class PhysicsScene2D;
class PolygonCollider2D;
class Rigidbody2D;
class Scene;
class SimFoodProbe;

/// Where a food that was let go ends up.
struct Landing {
  enum class Kind : std::uint8_t {
    Skewer,  ///< a skewer tip caught it: `index` is the skewer's place in Level::spikeList
    Caught,  ///< a catch ring hung it again: `index` is the rope's place in Level::foodJointList
    Gone,    ///< it left play, came to rest off every skewer, or flew for too long
  };
  Kind kind = Kind::Gone;
  int index = -1;
  /// Seconds of flight until it landed.
  float seconds = 0;

  /// The same place (the flight time is not compared).
  bool SamePlace(const Landing& o) const { return kind == o.kind && index == o.index; }
};

/// A food's motion at one instant, as its body has it.
struct FoodMotion {
  Vector2 position;
  /// Degrees, counter-clockwise.
  float rotation = 0;
  Vector2 velocity;
  /// Degrees per second.
  float angularVelocity = 0;
  Vector3 scale{1, 1, 1};
  /// A booster (enlarger) has already met the food: it will not act on it again.
  bool boosted = false;
  bool enlarged = false;
  /// The swing took the food out of play (a removal area): nothing can be made of it.
  bool gone = false;
  /// The release world's triggers the food is inside (entered while it hung): letting it go
  /// there does not enter them again. Filled by ReleaseSim::Swing.
  std::vector<const GameObject*> inside;

  /// The real food's motion now.
  static FoodMotion Of(const Food& food);
};

class ReleaseSim {
 public:
  /// The longest flight followed (seconds); a food still flying then counts as gone.
  static constexpr float kMaxFlightSeconds = 5;
  /// A free food slower than this (units/s) for kRestSeconds has come to rest.
  static constexpr float kRestSpeed = 0.25f;
  static constexpr float kRestSeconds = 0.5f;
  /// Room kept above the highest point a free food can still reach before a flight counts as
  /// lost for want of anything to catch it (units).
  static constexpr float kReachMargin = 0.25f;

  ReleaseSim() = default;
  /// Unloads the copy's scene while its engine runs.
  ~ReleaseSim();
  ReleaseSim(const ReleaseSim&) = delete;
  ReleaseSim& operator=(const ReleaseSim&) = delete;

  /// Follows every flight to its end, without ending it early once the food is out of reach of
  /// everything that could catch it (for tests that compare the two).
  bool followWholeFlights = false;

  /// Copies the level's colliders and elements into the world, replacing any earlier copy.
  void Build(Level& level);
  /// True when the copy is of `level` as it stands now (same level object, every collider where
  /// it was copied).
  bool IsCopyOf(const Level& level) const;
  /// Number of colliders copied (for tests and the log).
  std::size_t colliderCount() const { return copies_.size(); }

  /// Another food hanging, where it hung at one instant: a fixed obstacle in the world.
  struct Obstacle {
    Ref<Food> food;
    Vector3 position;
    float rotation = 0;
    Vector3 scale{1, 1, 1};

    /// `food` where it is now.
    static Obstacle Of(const Food& food);
    bool operator==(const Obstacle& o) const;
  };

  /// Puts copies of `foods` into the world where the list says, as fixed obstacles, replacing
  /// those of the last call; the same list again keeps the copies there (foods gone since are
  /// left out).
  void SetObstacles(const std::vector<Obstacle>& foods);

  /// The length of one step (seconds): the fixed step times the game's physics factor when the
  /// game steps the world itself.
  static float StepSeconds();

  /// Hangs the copy of `food` on the copy of `rope` at `from` and records its motion after each
  /// of `steps` steps of `stepSeconds` (entry k: after k + 1 steps).
  std::vector<FoodMotion> Swing(const Food& food, const FoodJoint& rope, const FoodMotion& from, int steps,
                                float stepSeconds);
  /// Lets the copy of `food` go at `from` and follows it, in steps of `stepSeconds`, until it
  /// lands. `emptyRopes` flags, per rope of Level::foodJointList, the ropes a catch ring may hang
  /// it on.
  Landing Fly(const Food& food, const FoodMotion& from, const std::vector<bool>& emptyRopes, float stepSeconds);

  /// Whether a catch ring of the copy may hang a food let go on one of the ropes `emptyRopes`
  /// flags (per rope of Level::foodJointList).
  bool CanCatch(const std::vector<bool>& emptyRopes) const;

  /// Number of steps simulated so far (for the benchmarks).
  std::uint64_t stepsRun() const { return stepsRun_; }

 private:
  friend class SimFoodProbe;

  /// What a copied collider does to a free food.
  struct Role {
    enum class Kind : std::uint8_t { Solid, Tip, Removal, Trash, Booster, Enlarger, Portal, DoublePortal, Catch };
    Kind kind = Kind::Solid;
    int index = -1;       ///< Tip: skewer; Catch: rope; DoublePortal: the other end's place in doublePortals_
    float factor = 1;     ///< Booster, Enlarger
    Vector2 target;       ///< Portal: the exit
    Vector2 direction;    ///< DoublePortal: the end's direction
    Vector2 position;     ///< DoublePortal: where the end stands
  };
  struct Copy {
    Ref<Collider2D> original;
    Vector3 position;
    float rotation = 0;
    Vector3 scale;
  };

  void EnsureWorld();
  void Clear();
  void CopyCollider(Level& level, Collider2D& original);
  /// Puts the food copy at `from`, shaped like `food`, hanging on `rope` or free.
  void Place(const Food& food, const FoodMotion& from, const FoodJoint* rope);
  bool Step();
  /// True when the free food copy can no longer reach anything that could catch it, move it or
  /// push it: its energy cannot lift it to the lowest such collider (a skewer's tip, a catch
  /// ring, a portal, a booster, a force area, any trigger but a removal area). Such a flight
  /// ends lost whatever it meets on its way down.
  bool OutOfReach(const Rigidbody2D& body) const;
  /// Takes a copied or obstacle collider into the reach test (see OutOfReach).
  void Reach(const Collider2D& copy, const Role& role);
  void OnEnter(const GameObject& other);
  void OnExit(const GameObject& other);

  Engine* engine_ = nullptr;
  Scene* scene_ = nullptr;
  PhysicsScene2D* world_ = nullptr;
  Ref<Level> level_;
  std::vector<Copy> copies_;
  std::vector<Ref<GameObject>> objects_;
  std::vector<Ref<GameObject>> obstacles_;
  std::vector<Obstacle> obstacleFoods_;
  std::unordered_map<const GameObject*, Role> roles_;
  std::vector<Role> doublePortals_;
  /// The ropes (places in Level::foodJointList) that a catch ring of the copy hangs foods on.
  std::vector<int> catchRopes_;
  /// The level's paired portal ends while the copy is built, in doublePortals_ order.
  std::vector<const LevelEle_DoublePortal*> doubleEnds_;

  Ref<GameObject> food_;
  Ref<Rigidbody2D> body_;
  Ref<PolygonCollider2D> shape_;
  Ref<DistanceJoint2D> rope_;
  /// The food copies, one per food type; food_ and its parts are the one flown last.
  struct FoodCopy {
    Ref<GameObject> go;
    Ref<Rigidbody2D> body;
    Ref<PolygonCollider2D> shape;
    Ref<DistanceJoint2D> rope;
    /// The shape's farthest point from its origin (units); negative before the shape is set.
    float radius = -1;
  };
  std::unordered_map<std::int32_t, FoodCopy> foodCopies_;
  /// The food copy's farthest point from its origin, unscaled (units).
  float foodRadius_ = 0;

  /// The lowest point of anything that could catch, move or push a free food (units), and
  /// whether nothing in the world can add energy to a food (no bounciness above 1).
  float catchFloor_ = 0;
  bool hasCatch_ = false;
  bool levelKeepsEnergy_ = true, obstaclesKeepEnergy_ = true, foodKeepsEnergy_ = true;

  // The flight being followed.
  bool hanging_ = false;
  bool placing_ = false;
  bool boosted_ = false, enlarged_ = false;
  bool landed_ = false;
  Landing landing_;
  float time_ = 0;
  /// The length of a step of the swing or flight being followed (seconds).
  float step_ = 0;
  float markedUntil_ = -1;     ///< a portal's mark: no one-way portal takes the food until then
  int markedPair_ = -1;        ///< the paired portal (either end) the mark is for, or -1
  int hiddenSteps_ = 0;        ///< steps left inside a paired portal
  Vector2 emergeVelocity_;
  const std::vector<bool>* emptyRopes_ = nullptr;
  /// Triggers the food is inside now (while swinging), and those it starts a flight inside.
  std::vector<const GameObject*> inside_;
  std::vector<const GameObject*> startsInside_;
  std::uint64_t stepsRun_ = 0;
};

}  // namespace skewers
