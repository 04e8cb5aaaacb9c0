#include "platform/ui/EventSystem.h"

#include "platform/base/FrameProfile.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(EventSystem);

namespace {

/// The components of `go` that implement H and are enabled on an active object.
template <class H>
std::vector<H*> HandlersOn(const GameObject& go) {
  std::vector<H*> out;
  if (!go.activeInHierarchy()) return out;
  for (const auto& c : go.components())
    if (auto* h = dynamic_cast<H*>(c.get()); h && c->enabled()) out.push_back(h);
  return out;
}

/// The first object from `go` up its parents with an H.
template <class H>
GameObject* FirstWith(GameObject* go) {
  for (GameObject* o = go; o; o = o->parent())
    if (!HandlersOn<H>(*o).empty()) return o;
  return nullptr;
}

/// Calls `fn` on every H of `go`, each through a handle, so a handler may destroy the others.
template <class H, class F>
void Send(GameObject* go, F&& fn) {
  if (!go) return;
  std::vector<Ref<Component>> targets;
  for (H* h : HandlersOn<H>(*go)) targets.emplace_back(dynamic_cast<Component*>(h));
  for (const Ref<Component>& t : targets)
    if (Component* c = t.Get()) fn(*dynamic_cast<H*>(c));
}

/// The point under screen position `screen` on `canvas`; false when the canvas has no camera.
bool WorldPoint(Canvas& canvas, Vector2 screen, Vector3& world) {
  if (canvas.screenSpace()) {
    world = {screen.x, screen.y, 0};
    return true;
  }
  Camera* camera = canvas.eventCamera();
  if (!camera) return false;
  const float depth = canvas.transform().position().z - camera->transform().position().z;
  world = camera->ScreenToWorldPoint({screen.x, screen.y, depth});
  return true;
}

struct Hit {
  Graphic* graphic;
  Canvas* canvas;
  Vector3 world;
};

std::vector<Hit> RaycastCanvases(Vector2 screen, bool firstOnly) {
  std::vector<Hit> hits;
  std::vector<Canvas::Element> elements;
  for (Canvas* canvas : Canvas::RootCanvasesTopFirst()) {
    Vector3 world;
    if (!WorldPoint(*canvas, screen, world)) continue;
    canvas->UpdateLayout();
    elements.clear();
    canvas->CollectElements(elements);
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
      if (!it->blocksRaycasts || !it->graphic->raycastTarget()) continue;
      if (!it->graphic->Raycast(world)) continue;
      hits.push_back({it->graphic, canvas, world});
      if (firstOnly) return hits;
    }
  }
  return hits;
}

}  // namespace

EventSystem* EventSystem::current() {
  Engine* engine = Engine::Current();
  if (!engine) return nullptr;
  for (EventSystem* e : engine->FindObjectsOfType<EventSystem>())
    if (e->enabled()) return e;
  return nullptr;
}

EventSystem& EventSystem::Ensure() {
  if (EventSystem* e = current()) return *e;
  GameObject& go = GameObject::Create("EventSystem", &Engine::Get().PersistentScene());
  return go.AddComponent<EventSystem>();
}

Graphic* EventSystem::RaycastTop(Vector2 screen, Vector3* world) {
  const std::vector<Hit> hits = RaycastCanvases(screen, true);
  if (hits.empty()) return nullptr;
  if (world) *world = hits.front().world;
  return hits.front().graphic;
}

std::vector<Graphic*> EventSystem::RaycastAll(Vector2 screen) {
  std::vector<Graphic*> out;
  for (const Hit& h : RaycastCanvases(screen, false)) out.push_back(h.graphic);
  return out;
}

bool EventSystem::IsPointerOverGameObject() const {
  const Vector3 p = Input::mousePosition();
  return RaycastTop({p.x, p.y}) != nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
  if (selected_.Get() == go) return;
  GameObject* before = selected_.Get();
  selected_ = go;
  Send<ISelectHandler>(before, [](ISelectHandler& h) { h.OnDeselect(); });
  if (selected_.Get() == go) Send<ISelectHandler>(go, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::Update() {
  // One event system routes the pointer; a second one (a scene that places its own beside the
  // one made for a canvas) stands by, so no tap is routed twice.
  const ProfileScope profile(FrameSection::UI);
  // Most frames have nothing to route; finding the routing event system walks every scene, so
  // it is asked only when there is something to route.
  if (Input::pointerEvents().empty() && !selected_.Get()) return;
  if (current() != this) return;
  // The frame's events as they are now: a handler may feed more or end the frame's input.
  const std::vector<PointerEvent> events = Input::pointerEvents();
  for (const PointerEvent& e : events) Process(e);
  if (GameObject* selected = selected_.Get()) {
    const std::vector<TextInputEvent>& typing = Input::textInput();
    Send<ISelectHandler>(selected, [&](ISelectHandler& h) { h.OnUpdateSelected(typing); });
  }
}

void EventSystem::OnDisable() {
  pressed_ = nullptr;
  clickTarget_ = nullptr;
  dragTarget_ = nullptr;
  down_ = false;
}

void EventSystem::Process(const PointerEvent& event) {
  switch (event.phase) {
    case PointerPhase::Down:
      Press(event);
      return;
    case PointerPhase::Move:
      Drag(event);
      return;
    case PointerPhase::Up:
      Release(event);
      return;
  }
}

void EventSystem::Press(const PointerEvent& event) {
  if (down_) Release(event);  // a press without a release before it ends the first press
  const std::vector<Hit> hits = RaycastCanvases(event.position, true);
  Graphic* hit = hits.empty() ? nullptr : hits.front().graphic;
  const Vector3 world = hits.empty() ? Vector3{event.position.x, event.position.y, 0} : hits.front().world;
  data_ = PointerEventData{event.position, event.position, event.touch, world, hit};
  down_ = true;
  pressCanvas_ = hits.empty() ? nullptr : hits.front().canvas;
  GameObject* from = hit ? &hit->gameObject() : nullptr;
  GameObject* downTarget = FirstWith<IPointerDownHandler>(from);
  clickTarget_ = FirstWith<IPointerClickHandler>(from);
  pressed_ = downTarget ? downTarget : clickTarget_.Get();
  dragTarget_ = FirstWith<IDragHandler>(from);
  SetSelectedGameObject(FirstWith<ISelectHandler>(from));
  Send<IPointerDownHandler>(downTarget, [this](IPointerDownHandler& h) { h.OnPointerDown(data_); });
}

void EventSystem::Drag(const PointerEvent& event) {
  if (!down_) return;
  data_.position = event.position;
  if (Canvas* c = pressCanvas_.Get()) WorldPoint(*c, event.position, data_.worldPosition);
  Send<IDragHandler>(dragTarget_.Get(), [this](IDragHandler& h) { h.OnDrag(data_); });
}

void EventSystem::Release(const PointerEvent& event) {
  if (!down_) return;
  down_ = false;
  data_.position = event.position;
  if (Canvas* c = pressCanvas_.Get()) WorldPoint(*c, event.position, data_.worldPosition);
  GameObject* pressed = pressed_.Get();
  Send<IPointerUpHandler>(pressed, [this](IPointerUpHandler& h) { h.OnPointerUp(data_); });
  // A click when the pointer comes up over the control it went down on.
  GameObject* clickTarget = clickTarget_.Get();
  if (clickTarget) {
    Graphic* over = RaycastTop(event.position);
    if (over && FirstWith<IPointerClickHandler>(&over->gameObject()) == clickTarget)
      Send<IPointerClickHandler>(clickTarget, [this](IPointerClickHandler& h) { h.OnPointerClick(data_); });
  }
  pressed_ = nullptr;
  clickTarget_ = nullptr;
  dragTarget_ = nullptr;
  pressCanvas_ = nullptr;
}

}  // namespace skewers
