// CanvasGroup: fades, locks or lets pointers through a whole part of a canvas at once.
//
// The group's settings reach every element on its object and below it: their alphas are
// multiplied by the group's alpha (and by the groups above it), their buttons and other
// controls stop reacting when any group above them is not interactable, and their graphics
// stop catching the pointer when any group above them does not block raycasts (the pointer then
// reaches what lies behind them). A group with ignoreParentGroups stops the groups above it
// from reaching below it. A disabled group has no effect.
//
// Supports: alpha, interactable, blocksRaycasts, ignoreParentGroups, nested groups. Does not
// support: anything beyond those four (there is no focus navigation to lock).
#pragma once

#include "platform/scene/Component.h"

namespace skewers {

class CanvasGroup final : public Component {
  SKEWERS_TYPE(CanvasGroup, Component, "Skewers.UI.CanvasGroup")

 public:
  /// What the groups on an object and above it say together.
  struct State {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
  };

  /// 0 (invisible) to 1 (as drawn); values outside are clamped when drawn.
  float alpha() const { return alpha_; }
  void SetAlpha(float a) { alpha_ = a; }
  bool interactable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; }
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool v) { blocksRaycasts_ = v; }
  bool ignoreParentGroups() const { return ignoreParentGroups_; }
  void SetIgnoreParentGroups(bool v) { ignoreParentGroups_ = v; }

  /// Applies the enabled groups of `go` itself to `state` (what the groups above gave).
  static State Apply(const GameObject& go, State state);
  /// The state of the groups on `go` and all its parents.
  static State StateAt(const GameObject& go);

  void Reflect(Reflector& r) override;

 private:
  float alpha_ = 1;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

}  // namespace skewers
