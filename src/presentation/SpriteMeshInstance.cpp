/*
 * Changes a figure's look by swapping the sprite paths of its part renderers, and lets callers
 * sort or recognise those parts as a group. Slots without a renderer are passed over throughout.
 */
#include "presentation/SpriteMeshInstance.h"

#include "data/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(SpriteMeshInstance);

void SpriteMeshInstance::SetMesh(const SpriteMesh& mesh) {
  meshName_ = mesh.name;
  for (const SpriteMeshSlot& slot : parts) {
    SpriteRenderer* renderer = slot.renderer.Get();
    if (!renderer) continue;
    // insert reports true only for a new key, which limits the warning to once per look and part.
    // The newline keeps "ab" + "c" apart from "a" + "bc".
    if (const std::string* sprite = mesh.SpriteOf(slot.part)) {
      if (renderer->spritePath() != *sprite) renderer->SetSpritePath(*sprite);
    } else if (warned_.insert(mesh.name + '\n' + slot.part).second) {
      Log::Warning("SpriteMeshInstance on '" + gameObject().name() + "': the look '" + mesh.name +
                   "' has no sprite for the part '" + slot.part + "'; that part keeps its picture");
    }
  }
}

void SpriteMeshInstance::ShiftSortingOrder(std::int32_t delta) {
  // The shift is applied per slot, so a renderer listed in two slots would move twice.
  for (const SpriteMeshSlot& slot : parts)
    if (SpriteRenderer* renderer = slot.renderer.Get()) renderer->SetSortingOrder(renderer->sortingOrder() + delta);
}

bool SpriteMeshInstance::Dresses(const SpriteRenderer& renderer) const {
  for (const SpriteMeshSlot& slot : parts)
    if (slot.renderer.Get() == &renderer) return true;
  return false;
}

void SpriteMeshInstance::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("parts", parts);
}

}  // namespace skewers
