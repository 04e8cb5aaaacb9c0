/*
 * Deactivates, rather than destroys, an object tagged Food::kTag that enters the trigger; objects
 * without that tag are ignored.
 */
#include "gameplay/DiedArea.h"

#include "gameplay/Food.h"
#include "platform/physics/Collider2D.h"
#include "platform/scene/GameObject.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(DiedArea);

void DiedArea::OnTriggerEnter2D(Collider2D& other) {
  GameObject& go = other.gameObject();
  if (go.CompareTag(Food::kTag)) go.SetActive(false);
}

}  // namespace skewers
