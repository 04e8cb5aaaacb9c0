// Food: a small physics body with a sprite that the player drops onto skewers.
//
// A food hangs on a rope, falls when cut loose, and is either pierced by a skewer tip (it then
// slides along the skewer, braked while fast, and stops on the skewer bottom or on a resting
// pierced food), or comes to rest somewhere and fades away. Foods are never destroyed one by
// one: a food that leaves play is deactivated and goes with the level object.
#pragma once

#include <cstdint>
#include <list>
#include <string_view>

#include "core/QuilMono.h"
#include "platform/base/Math.h"
#include "platform/tasks/Task.h"

namespace skewers {

class Animator;
class PolygonCollider2D;
class Rigidbody2D;
class Spike;
class SpriteRenderer;

class Food : public QuilMono {
  SKEWERS_TYPE(Food, QuilMono, "Pellow.Gameplay.Food")

 public:
  /// Tag every food object carries; triggers recognise foods by it.
  static constexpr std::string_view kTag = "食物";
  /// Physics layer of a pierced food: it passes through skewer shafts but still meets skewer
  /// bottoms and other pierced foods.
  static constexpr int kSpikedLayer = 12;
  /// Piercing keeps 1/kPierceSpeedDivisor of the food's speed.
  static constexpr float kPierceSpeedDivisor = 2.2f;
  /// Above this speed along the skewer (units/s) a sliding food is braked ...
  static constexpr float kBrakeAboveSpeed = 3.0f;
  /// ... by this deceleration (units/s²), over the unscaled fixed step.
  static constexpr float kBrakeDeceleration = 10.0f;
  /// Collisions faster than this (units/s) give haptic and sound feedback.
  static constexpr float kFeedbackSpeed = 2.4f;
  /// Game seconds between two rest-test samples.
  static constexpr float kSampleInterval = 0.1f;
  /// Samples the rest test averages over.
  static constexpr std::size_t kSampleCount = 10;
  /// A mean distance to the samples' centre below this (units) counts as resting.
  static constexpr float kRestDistance = 0.08f;
  /// Length of the fade-out before the food is deactivated (ms, engine frame clock).
  static constexpr std::int64_t kDiedFadeMs = 500;

  /// Food type number; orders ask for these numbers.
  std::int32_t orderType = 0;
  /// The food's own body, collider and renderer, taken before the first frame.
  Ref<Rigidbody2D> rb;
  Ref<PolygonCollider2D> col;
  Ref<SpriteRenderer> render;
  /// Set in the food template; plays "消失" when the food dies. May be empty.
  Ref<Animator> anim;
  /// The last positions sampled by the rest test (world units), oldest first, at most 10.
  std::list<Vector2> posLinkList;
  /// Hanging on a rope anchor.
  bool isCentered = false;
  /// Pierced by a skewer.
  bool isSpiked = false;
  /// Pierced and still sliding down the skewer.
  bool isSpiking = false;
  /// Fading out; set once, never cleared.
  bool isDied = false;

  /// Free: neither hanging, pierced nor dying. Most level elements act only on free foods.
  bool isFree() const { return !isSpiked && !isCentered && !isDied; }

  /// The skewer's sliding direction when pierced by a live skewer, otherwise straight down.
  Vector2 dir() const;
  /// The game's time factor on its own timers (0 stops the rest test).
  static float timeScale();
  /// The skewer that pierced this food; empty before piercing or once the skewer is gone.
  Spike* spike() const { return spike_.Get(); }

  /// Pierces the food: parents it to the skewer (world placement kept), sorts its sprite at
  /// `order`, places it at `pos` turned 90°, moves it to the pierced layer and sends it along
  /// the skewer at its speed divided by 2.2, without gravity. Runs to its end at once.
  void OnSpike(Spike& spike, Vector2 pos, std::int32_t order);
  /// Fades the food out: "消失" on `anim`, collider made a trigger, speed divided by 3, body
  /// kinematic; 500 ms later the object is deactivated. A second call does nothing.
  Task<> PlayDiedAnim();

  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;
  void OnCollisionStay2D(const Collision2D& collision) override;
  void Reflect(Reflector& r) override;

 private:
  void ReAim();

  Ref<Spike> spike_;
  float timer = 0;
};

}  // namespace skewers
