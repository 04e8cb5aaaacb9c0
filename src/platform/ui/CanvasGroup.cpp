/*
 * Folds the canvas groups from the root down to an object into one state, each step taking the
 * result of the object above.
 */
#include "platform/ui/CanvasGroup.h"

#include <algorithm>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(CanvasGroup);

CanvasGroup::State CanvasGroup::Apply(const GameObject& go, State state) {
  for (CanvasGroup* g : go.GetComponents<CanvasGroup>()) {
    if (!g->enabled()) continue;
    // Resetting before the group's own values keeps those in force: with 0.5 from above and 0.8
    // here, alpha becomes 0.8, not 0.4.
    if (g->ignoreParentGroups_) state = State{};
    state.alpha *= std::clamp(g->alpha_, 0.0f, 1.0f);
    state.interactable = state.interactable && g->interactable_;
    state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts_;
  }
  return state;
}

CanvasGroup::State CanvasGroup::StateAt(const GameObject& go) {
  std::vector<const GameObject*> chain;
  for (const GameObject* o = &go; o; o = o->parent()) chain.push_back(o);
  State state;
  // Runs from the root down, since a reset must drop only what the groups above gave.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) state = Apply(**it, state);
  return state;
}

void CanvasGroup::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("alpha", alpha_);
  r.Field("interactable", interactable_);
  r.Field("blocksRaycasts", blocksRaycasts_);
  r.Field("ignoreParentGroups", ignoreParentGroups_);
}

}  // namespace skewers
