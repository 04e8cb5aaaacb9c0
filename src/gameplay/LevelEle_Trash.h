// LevelEle_Trash: an electric bar. A food that touches it, unless it hangs or is pierced, fades
// out (Food::PlayDiedAnim) in a burst of sparks with a light impact and the spark sound; the
// sparks follow it while it stays in the bar.
//
// The bar's two end caps are laid out every frame at its ends: the bar's box width along its
// rotation, times its x scale and `modifier`, and scaled against the bar's own scale so they
// keep `baseScale` whatever the bar's length or thickness.
#pragma once

#include "core/QuilMono.h"

namespace skewers {

class BoxCollider2D;
class Food;
class ParticleSystem;
class SpriteRenderer;

class LevelEle_Trash : public QuilMono {
  SKEWERS_TYPE(LevelEle_Trash, QuilMono, "Pellow.Gameplay.LevelEle_Trash")

 public:
  /// Scale the end caps keep in the world.
  float baseScale = 1;
  /// Stretches (above 1) or pulls in (below 1) the caps' distance from the bar's centre.
  float modifier = 1;
  /// The end caps; children of the bar. Without both, no layout.
  Ref<SpriteRenderer> left;
  Ref<SpriteRenderer> right;
  /// The bar's trigger; taken from the object when not set.
  Ref<BoxCollider2D> boxCol;
  /// Sparks, moved to the food and played. May be empty.
  Ref<ParticleSystem> par;

  /// Places and scales the end caps (run every frame).
  void Layout();

  void Awake() override;
  void Update() override;
  void OnTriggerEnter2D(Collider2D& other) override;
  void OnTriggerStay2D(Collider2D& other) override;
  void Reflect(Reflector& r) override;

 private:
  /// The food of `other` when it may be struck: tagged, with a Food neither hanging nor pierced.
  static Food* Struck(Collider2D& other);
  void Sparks(const Food& food);
};

}  // namespace skewers
