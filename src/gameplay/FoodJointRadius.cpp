// The catch radius acts when a contact ends rather than when it begins: a food thrown from
// inside the radius of an empty rope is caught as it leaves, at about the rope's reach.
#include "gameplay/FoodJointRadius.h"

#include "gameplay/Food.h"
#include "gameplay/FoodJoint.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(FoodJointRadius);

DistanceJoint2D* FoodJointRadius::fJoint() const {
  const FoodJoint* anchor = foodJoint.Get();
  return anchor ? anchor->fJoint.Get() : nullptr;
}

void FoodJointRadius::OnTriggerExit2D(Collider2D& other) {
  GameObject& go = other.gameObject();
  // A food switched off inside the radius (cleared, faded, shown on a completed order) ends its
  // contact too; it has left play and must not be hung.
  if (!go.activeInHierarchy() || !go.CompareTag(Food::kTag)) return;
  const DistanceJoint2D* joint = fJoint();
  if (!joint || joint->connectedBody()) return;
  Food* food = go.GetComponent<Food>();
  if (!food || food->isCentered) return;
  foodJoint->AddFood(*food);
  if (joint->connectedBody()) food->isCentered = true;  // AddFood logged why it could not hang it
}

void FoodJointRadius::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("foodJoint", foodJoint);
}

}  // namespace skewers
