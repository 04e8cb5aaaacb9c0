// LevelEle_PortalHelper: the marker a portal leaves on an object that passed it, so that the
// object is not sent back when it comes out inside the other end's trigger.
//
// It lives 0.25 s of game time (the frame time times the game's time factor; it stands still
// while the game is paused and while its object is inactive), then removes itself. A marker made
// by a paired portal lists the two portals of the pair; a one-way portal's lists none and
// stops every one-way portal while it lasts.
#pragma once

#include <vector>

#include "core/QuilMono.h"

namespace skewers {

class GameObject;
class LevelEle_DoublePortal;

class LevelEle_PortalHelper : public QuilMono {
  SKEWERS_TYPE(LevelEle_PortalHelper, QuilMono, "Pellow.Gameplay.LevelEle_PortalHelper")

 public:
  /// Game seconds a marker lasts.
  static constexpr float kLifeSeconds = 0.25f;

  /// Paired portals the object must not enter again while the marker lasts.
  std::vector<Ref<LevelEle_DoublePortal>> portals;

  /// Game seconds the marker has lasted.
  float timer() const { return timer_; }

  /// True when `go` carries a marker that is not being removed; with `portal`, one that lists
  /// that portal.
  static bool Marks(const GameObject& go, const LevelEle_DoublePortal* portal = nullptr);

  void Update() override;
  void Reflect(Reflector& r) override;

 private:
  float timer_ = 0;
};

}  // namespace skewers
