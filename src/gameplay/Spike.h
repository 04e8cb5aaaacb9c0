// Spike: a skewer, the player's collector of foods.
//
// A skewer holds at most four foods. Its tip (SpikeHelper) pierces the foods that fall into
// it and hands them here; every landing is counted on the label one frame later. A skewer that
// reaches four foods without completing an order is cleared: 750 ms of the "清理" animation,
// its foods leave play, "签子满了" is fired, and 750 ms later it accepts foods again. A skewer
// whose foods complete an order shows "胜利" for 1500 ms and then its foods leave play. While
// either lock is set the tip ignores foods. All waits run on the engine's frame clock; the
// game's own time factor does not stop them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/QuilMono.h"
#include "platform/base/Math.h"
#include "platform/tasks/Task.h"

namespace skewers {

class Animator;
class Canvas;
class Food;
class PolygonCollider2D;
class Rigidbody2D;
class Text;

class Spike : public QuilMono {
  SKEWERS_TYPE(Spike, QuilMono, "Pellow.Gameplay.Spike")

 public:
  /// Tag of the collider at a skewer's bottom that stops sliding foods.
  static constexpr std::string_view kBottomTag = "刺底部";
  /// Foods a skewer holds; a skewer with more than kCapacity - 1 foods is full.
  static constexpr int kCapacity = 4;
  /// Length of each half of a full skewer's clear (ms, engine frame clock).
  static constexpr std::int64_t kClearHalfMs = 750;
  /// How long a completed order is shown before its foods leave (ms, engine frame clock).
  static constexpr std::int64_t kCompleteMs = 1500;

  /// Foods on the skewer in landing order (handles: a food gone reads empty).
  std::vector<Ref<Food>> foodsInSpike;
  /// The skewer's own body and collider, taken at creation.
  Ref<Rigidbody2D> rb;
  Ref<PolygonCollider2D> col;
  /// The world-space canvas carrying the count label; before the first frame its camera is set
  /// to the game's camera (the main camera) when the template leaves it empty. Set in the template.
  Ref<Canvas> can;
  /// The count label, "{count}/4" (foods on the skewer / capacity). Set in the template.
  Ref<Text> label;
  /// Marker placed toward the skewer's bottom; gives the sliding direction. Set in the template.
  Ref<Transform> direction;
  /// The animator of the skewer object's parent ("清理", "胜利", trigger "触发"), taken at
  /// creation; empty when the parent has none.
  Ref<Animator> anim;
  /// Set while a completed order is shown (1500 ms).
  bool onCompLock = false;
  /// Set while a full skewer is being cleared (1500 ms in all).
  bool onClearLock = false;

  /// Unit vector from the skewer's position to its direction marker. Without a marker: the
  /// zero vector and the error "direction is null" at every read. Every pierced food reads it
  /// in every physics step, so it is computed again only after the skewer or its marker moved.
  Vector3 dir() const;

  /// Puts a pierced food on the skewer; one frame later updates the label and, when the skewer
  /// is full and shows no completed order, clears it. Ignored while the skewer is clearing.
  Task<> AddFood(Food& food);
  /// The skewer's foods completed an order: they are taken off at once, "胜利" plays, and
  /// 1500 ms later they leave play and the label is updated. Ignored while already showing one.
  Task<> OnCompleteOrder();

  /// Shows "{count}/4" on the label.
  void SetLabel(std::size_t count);
  /// What the label shows; empty without a label.
  std::string labelText() const;

  void Awake() override;
  void Start() override;
  void Reflect(Reflector& r) override;

 private:
  /// The last direction computed, and the world stamps of the skewer and the marker it was
  /// computed for (a stamp is never reused, so another marker never matches).
  struct DirCache {
    std::uint64_t skewerStamp = 0, markerStamp = 0;
    Vector3 value;
  };
  mutable DirCache dir_;
};

}  // namespace skewers
