// LevelEle_Portal: a one-way teleporter. An object that leaves its trigger is marked
// (LevelEle_PortalHelper) and, unless it is a food that hangs, is pierced or is dying, moved to
// `targetPlace` with its velocity kept. A marked object passes any portal untouched, so an
// object that comes out inside another portal's trigger is not sent on again within 0.25 s.
#pragma once

#include "core/QuilMono.h"

namespace skewers {

class CapsuleCollider2D;
class Transform;

class LevelEle_Portal : public QuilMono {
  SKEWERS_TYPE(LevelEle_Portal, QuilMono, "Pellow.Gameplay.LevelEle_Portal")

 public:
  /// Where objects come out. Set in the level.
  Ref<Transform> targetPlace;
  /// The portal's trigger, taken before the first frame.
  Ref<CapsuleCollider2D> col;

  void Start() override;
  void OnTriggerExit2D(Collider2D& other) override;
  void Reflect(Reflector& r) override;
};

}  // namespace skewers
