/*
 * Turns a button's name or an object into a screen point and a point into a pair of SDL finger
 * events. ButtonToTap chains the lookups: the window must be shown, the button found and
 * interactable, and its centre hit by the event system's raycast. Tap only queues events, so
 * nothing in the game has reacted when it returns.
 */
#include "autoplay/Pointer.h"

#include <SDL.h>

#include "core/Game.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "ui/UIMain.h"
#include "ui/UIMgr.h"

namespace skewers {
namespace {

/// The finger the player taps with (any id a touch screen could give).
constexpr SDL_FingerID kFinger = 1;
constexpr SDL_TouchID kTouchScreen = 1;

void LayOutCanvases() {
  for (Canvas* canvas : Canvas::RootCanvasesTopFirst()) canvas->UpdateLayout();
}

}  // namespace

bool Pointer::Tap(Vector2 screen) {
  const auto w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // Also keeps the divisions below from a zero size; the right and top edges are exclusive, so x
  // equal to the width is refused.
  if (!(w > 0 && h > 0) || screen.x < 0 || screen.y < 0 || screen.x >= w || screen.y >= h) return false;
  for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = kTouchScreen;
    e.tfinger.fingerId = kFinger;
    e.tfinger.x = screen.x / w;
    // On a screen 1000 pixels high, y = 250 from the bottom becomes 0.75 from the top.
    e.tfinger.y = 1 - screen.y / h;  // SDL counts from the top
    e.tfinger.pressure = 1;
    if (SDL_PushEvent(&e) < 0) return false;
  }
  return true;
}

Vector2 Pointer::ScreenCentre(const GameObject& go) {
  if (const auto* rect = go.GetComponent<RectTransform>()) {
    // Corners are read only after layout, so a window changed this frame gives its current place.
    LayOutCanvases();
    Vector3 corners[4];
    rect->GetWorldCorners(corners);
    Canvas* canvas = go.GetComponentInParent<Canvas>();
    Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
    // Opposite corners average to the middle wherever the pivot sits.
    const Vector3 c = (corners[0] + corners[2]) / 2;
    // Screen-space corners are used as pixels directly; other canvases go through the camera.
    if (!root || root->screenSpace()) return {c.x, c.y};
    if (const Camera* cam = Camera::main()) {
      const Vector3 s = cam->WorldToScreenPoint(c);
      return {s.x, s.y};
    }
    return {c.x, c.y};
  }
  const Camera* cam = Camera::main();
  const Vector3 p = go.transform().position();
  if (!cam) return {p.x, p.y};
  const Vector3 s = cam->WorldToScreenPoint(p);
  return {s.x, s.y};
}

bool Pointer::Reaches(const GameObject& target, Vector2 screen) {
  const Graphic* top = EventSystem::RaycastTop(screen);
  if (!top) return false;
  // Climbs from the hit graphic to its ancestors, so a label drawn on a button counts as the
  // button.
  for (const GameObject* at = &top->gameObject(); at; at = at->parent())
    if (at == &target) return true;
  return false;
}

bool Pointer::WindowShown(const std::string& windowType) {
  const UIMgr* ui = Game::isInited() ? Game::GetMgr<UIMgr>() : nullptr;
  const UIMain* window = ui ? ui->Get(windowType) : nullptr;
  return window && window->gameObject().activeInHierarchy() && window->FsmState() == UIMain::State::Showed;
}

Button* Pointer::FindButton(const std::string& windowType, std::string_view name) {
  if (!WindowShown(windowType)) return nullptr;
  const UIMain* window = Game::GetMgr<UIMgr>()->Get(windowType);
  if (name.find('/') != std::string_view::npos) {
    const Transform* at = window->transform().Find(name);
    Button* button = at && at->gameObject().activeInHierarchy() ? at->gameObject().GetComponent<Button>() : nullptr;
    return button;
  }
  Button* found = nullptr;
  window->gameObject().VisitTree(false, [&](const GameObject& go) {
    // Returning true continues the search, so an object with the right name but no Button does not
    // end it.
    if (go.name() != name) return true;
    found = go.GetComponent<Button>();
    return found == nullptr;
  });
  return found;
}

Button* Pointer::ButtonToTap(const std::string& windowType, std::string_view name, Vector2& at) {
  Button* found = FindButton(windowType, name);
  if (!found || !found->IsInteractable()) return nullptr;
  // Written before the reach test, so `at` can change even when the result is null.
  at = ScreenCentre(found->gameObject());
  return Reaches(found->gameObject(), at) ? found : nullptr;
}

}  // namespace skewers
