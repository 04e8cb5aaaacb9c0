// FoodJointRadius: the catch radius of a rope anchor.
//
// A trigger collider, usually around an anchor. When a free food (tagged "食物", not hanging)
// leaves it while the served anchor's rope is empty, the rope takes the food and it hangs
// again. Pierced or dying foods are not excluded by this test.
#pragma once

#include "core/QuilMono.h"

namespace skewers {

class DistanceJoint2D;
class FoodJoint;

class FoodJointRadius : public QuilMono {
  SKEWERS_TYPE(FoodJointRadius, QuilMono, "Pellow.Gameplay.FoodJointRadius")

 public:
  /// The anchor this radius serves. Set in the level asset.
  Ref<FoodJoint> foodJoint;

  /// The served anchor's rope, or none.
  DistanceJoint2D* fJoint() const;

  void OnTriggerExit2D(Collider2D& other) override;
  void Reflect(Reflector& r) override;
};

}  // namespace skewers
