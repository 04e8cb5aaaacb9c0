/*
 * Fits root canvases to the screen, flattens the tree below them into a list of graphics, and
 * orders canvases by what lies on top. Draw on a root canvas runs the layout first, then collects
 * the elements with their inherited group state and draws them in list order. A nested canvas
 * draws nothing itself, because its graphics are already in the root's list.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Debug.h"
#include "platform/base/FrameProfile.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderContext.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(Canvas);

namespace {
/// A canvas scale is never taken below this (a zero-sized reference or screen would divide by
/// zero further on).
constexpr float kMinScale = 1e-4f;

// Walks depth first, adding an object's graphics before those of its children, so children are
// drawn over their parents. An inactive object cuts off its whole subtree, while a disabled
// graphic drops out alone. `state` is passed by value, so one branch's group settings never reach
// its siblings. `root` skips the canvas test that CollectElements has already made.
void Collect(const GameObject& go, CanvasGroup::State state, std::vector<Canvas::Element>& out, bool root) {
  if (!go.activeInHierarchy()) return;
  if (!root) {
    // A nested canvas that is switched off hides its part of the tree.
    if (const Canvas* c = go.GetComponent<Canvas>(); c && !c->enabled()) return;
  }
  state = CanvasGroup::Apply(go, state);
  for (Graphic* g : go.GetComponents<Graphic>())
    if (g->enabled()) out.push_back({g, state.alpha, state.interactable, state.blocksRaycasts});
  for (const auto& child : go.children()) Collect(*child, state, out, false);
}

}  // namespace

Camera* Canvas::eventCamera() const {
  if (screenSpace()) return nullptr;
  if (Camera* c = worldCamera_.Get()) return c;
  return Camera::main();
}

float Canvas::ScreenScale() const {
  if (!screenSpace()) return 1;
  if (scaleMode_ == ScaleMode::ConstantPixelSize) return std::max(scaleFactor_ * Screen::pixelDensity(), kMinScale);
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  const float rw = std::max(referenceResolution_.x, kMinScale), rh = std::max(referenceResolution_.y, kMinScale);
  const float m = std::clamp(match_, 0.0f, 1.0f);
  // Blends the two ratios as logarithms, so doubling one and halving the other cancel out at match
  // 0.5. A 1600x600 screen with an 800x600 reference gives logs 1 and 0: match 0 yields scale 2,
  // match 1 yields 1, and 0.5 yields about 1.41.
  const float logWidth = std::log2(std::max(w, 1.0f) / rw), logHeight = std::log2(std::max(h, 1.0f) / rh);
  return std::max(std::exp2(logWidth + (logHeight - logWidth) * m), kMinScale);
}

// Counts disabled canvases too: switching off a parent canvas does not turn a nested one into a
// root.
bool Canvas::isRootCanvas() const {
  for (const GameObject* o = gameObject().parent(); o; o = o->parent())
    if (o->GetComponent<Canvas>()) return false;
  return true;
}

// Keeps walking after a match, so the topmost canvas wins; CanvasOf stops at the nearest.
Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (const GameObject* o = gameObject().parent(); o; o = o->parent())
    if (Canvas* c = o->GetComponent<Canvas>()) root = c;
  return root;
}

bool Canvas::isShown() const {
  if (!enabled()) return false;
  for (const GameObject* o = gameObject().parent(); o; o = o->parent())
    if (const Canvas* c = o->GetComponent<Canvas>(); c && !c->enabled()) return false;
  return true;
}

// May add the component, so it can change the object on first use; Awake calls it to have that
// done early.
RectTransform& Canvas::rectTransform() {
  RectTransform* r = GetComponent<RectTransform>();
  return r ? *r : gameObject().AddComponent<RectTransform>();
}

void Canvas::Awake() { rectTransform(); }

void Canvas::OnEnable() { EventSystem::Ensure(); }

void Canvas::UpdateLayout() {
  const ProfileScope profile(FrameSection::UI);
  RectTransform& rt = rectTransform();
  if (screenSpace() && isRootCanvas()) {
    // Draw comes through here each time, so the flag limits this to one warning per canvas.
    if (renderMode_ == RenderMode::ScreenSpaceCamera && !warnedMode_) {
      warnedMode_ = true;
      Debug::LogWarning("Canvas '" + gameObject().name() +
                        "': screen space through a camera is not supported; it is drawn over the screen");
    }
    // The canvas covers the screen: its size in canvas units, its pivot where the pivot falls
    // on the screen, unturned, at the canvas scale whatever its parents' scales.
    const float s = ScreenScale();
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // With a 1600x600 screen and scale 2 the canvas measures 800x300 units, and a centred pivot
    // lands at (800, 300) in pixels.
    const Vector2 size{w / s, h / s};
    if (!(rt.sizeDelta() == size)) rt.SetSizeDelta(size);
    Transform& t = transform();
    const Vector3 at{w * rt.pivot().x, h * rt.pivot().y, t.position().z};
    // Position and scale are written back only when they differ by more than a tolerance, so
    // rounding noise does not cause a fresh write on every pass.
    if (!ApproxEqual(t.position(), at, 1e-3f)) t.SetPosition(at);
    if (t.rotation() != 0) t.SetRotation(0);
    Vector3 parentScale{1, 1, 1};
    if (const Transform* p = t.parent()) parentScale = p->lossyScale();
    // Cancels the parent's scale: with s = 2 under a parent scaled by 4, the local scale is 0.5
    // and the product is 2 again. A parent scale of 0 cannot be cancelled, so s is used as it is.
    const auto local = [s](float parent) { return parent != 0 ? s / parent : s; };
    const Vector3 scale{local(parentScale.x), local(parentScale.y), 1};
    if (!ApproxEqual(t.localScale(), scale, 1e-6f)) t.SetLocalScale(scale);
  }
  // Runs for world-space and nested canvases as well, whose own rectangle is left as it was set.
  for (auto& child : gameObject().children())
    if (auto* r = child->GetComponent<RectTransform>()) r->ApplyLayoutTree();
}

void Canvas::CollectElements(std::vector<Element>& out) const {
  if (!isRootCanvas() || !enabled() || !gameObject().activeInHierarchy()) return;
  CanvasGroup::State above;
  // Groups on objects above the canvas still apply, so the walk starts from the parent's state;
  // Collect then adds the canvas object's own.
  if (const GameObject* p = gameObject().parent()) above = CanvasGroup::StateAt(*p);
  Collect(gameObject(), above, out, true);
}

void Canvas::Draw(RenderContext& context) {
  if (!isRootCanvas()) return;  // drawn as part of the canvas above
  UpdateLayout();
  std::vector<Element> elements;
  CollectElements(elements);
  // Fully transparent elements are skipped here but stay in the collected list, along with their
  // raycast flags.
  for (const Element& e : elements)
    if (e.alpha > 0) e.graphic->DrawGraphic(context, e.alpha);
}

std::vector<Canvas*> Canvas::RootCanvasesTopFirst() {
  std::vector<Canvas*> screen, world;
  Engine* engine = Engine::Current();
  if (!engine) return {};
  for (Canvas* c : engine->FindObjectsOfType<Canvas>()) {
    if (!c->enabled() || !c->isRootCanvas()) continue;
    (c->screenSpace() ? screen : world).push_back(c);
  }
  // FindObjectsOfType lists in hierarchy order; a stable sort keeps it among equals, and the
  // lists are turned round at the end so that what is drawn last comes first.
  std::stable_sort(screen.begin(), screen.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
  // Sorts back to front by layer, then order, then depth. At equal layer and order, z = 5 sorts
  // before z = 2, so after the reversal the canvas at 2 comes first.
  std::stable_sort(world.begin(), world.end(), [](const Canvas* a, const Canvas* b) {
    const int la = a->sortingLayerValue(), lb = b->sortingLayerValue();
    if (la != lb) return la < lb;
    if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
    return a->transform().position().z > b->transform().position().z;
  });
  // Screen canvases go ahead of all world ones, whatever their sorting values.
  std::vector<Canvas*> out(screen.rbegin(), screen.rend());
  out.insert(out.end(), world.rbegin(), world.rend());
  return out;
}

Canvas* Canvas::CanvasOf(const GameObject& go) {
  for (const GameObject* o = &go; o; o = o->parent())
    if (Canvas* c = o->GetComponent<Canvas>()) return c;
  return nullptr;
}

void Canvas::Reflect(Reflector& r) {
  Renderer::Reflect(r);
  r.Field("renderMode", renderMode_);
  r.Field("worldCamera", worldCamera_);
  r.Field("uiScaleMode", scaleMode_);
  r.Field("scaleFactor", scaleFactor_);
  r.Field("referenceResolution", referenceResolution_);
  r.Field("matchWidthOrHeight", match_);
  r.Field("referencePixelsPerUnit", referencePixelsPerUnit_);
}

}  // namespace skewers
