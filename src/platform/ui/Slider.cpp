/*
 * Turns pointer positions and values set from code into one number within the limits, and that
 * number into anchors on the fill and handle rectangles. A press or drag becomes a 0..1 share and
 * passes through SetNormalizedValue and SetValue into Set, which stores the value, moves the
 * visuals and then raises the event. Awake assigns value_ itself, so start-up raises no event.
 * LateUpdate applies the anchors again, which also picks up changes that did not come through a
 * setter.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/base/FrameProfile.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(Slider);

namespace {
bool Vertical(SliderDirection d) { return d == SliderDirection::BottomToTop || d == SliderDirection::TopToBottom; }
bool Reversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }
}  // namespace

void Slider::Awake() {
  Selectable::Awake();
  onValueChanged.SetOwner(this, "onValueChanged");
  value_ = Clamped(value_);
  UpdateVisuals();
}

// The limits may stand in either order: with minValue_ 10 and maxValue_ 0, a v of 12 becomes 10.
// NaN must be replaced before std::clamp, since its comparisons are all false for NaN and would
// not bring it into range.
float Slider::Clamped(float v) const {
  const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  return wholeNumbers_ ? std::round(v) : v;
}

float Slider::normalizedValue() const {
  // Equal limits would divide by zero below. Swapped limits still work, as both differences are
  // negative: limits 10 and 0 with value 4 give -6 / -10 = 0.6.
  if (maxValue_ == minValue_) return 0;
  return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
  const float next = Clamped(v);
  const bool changed = next != value_;
  // Stored and shown before the event, so a listener reads the new state, and one that sets the
  // same value again finds no change and does not recurse.
  value_ = next;
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(value_);
}

void Slider::OnPointerDown(PointerEventData& data) {
  Selectable::OnPointerDown(data);
  if (IsInteractable()) SetFromPointer(data);
}

void Slider::OnDrag(PointerEventData& data) {
  if (pressed() && IsInteractable()) SetFromPointer(data);
}

void Slider::SetFromPointer(const PointerEventData& data) {
  RectTransform* area = nullptr;
  if (RectTransform* h = handleRect_.Get()) area = h->parentRect();
  if (!area)
    if (RectTransform* f = fillRect_.Get()) area = f->parentRect();
  if (!area) area = GetComponent<RectTransform>();
  if (!area) return;
  // In the area's local space its rotation and scale drop out, so the share below needs just the
  // rectangle.
  const Vector3 local = area->transform().InverseTransformPoint(data.worldPosition);
  const Rect r = area->rect();
  const bool vertical = Vertical(direction_);
  const float length = vertical ? r.height : r.width;
  if (length <= 0) return;
  float share = std::clamp(((vertical ? local.y - r.y : local.x - r.x)) / length, 0.0f, 1.0f);
  // With r.x = -50, a width of 200 and local.x = 0 the share is 0.25; RightToLeft turns it into
  // 0.75.
  if (Reversed(direction_)) share = 1 - share;
  SetNormalizedValue(share);
}

void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const bool vertical = Vertical(direction_), reversed = Reversed(direction_);
  auto axis = [vertical](Vector2& v) -> float& { return vertical ? v.y : v.x; };
  if (RectTransform* fill = fillRect_.Get()) {
    Vector2 min = fill->anchorMin(), max = fill->anchorMax();
    // For n = 0.25 the fill spans 0 to 0.25, or 0.75 to 1 when reversed, where the handle sits at
    // 0.75.
    axis(min) = reversed ? 1 - n : 0;
    axis(max) = reversed ? 1 : n;
    fill->SetAnchors(min, max);
  }
  if (RectTransform* handle = handleRect_.Get()) {
    Vector2 min = handle->anchorMin(), max = handle->anchorMax();
    axis(min) = axis(max) = reversed ? 1 - n : n;
    handle->SetAnchors(min, max);
  }
}

void Slider::LateUpdate() {
  const ProfileScope profile(FrameSection::UI);
  Selectable::LateUpdate();
  UpdateVisuals();
}

void Slider::Reflect(Reflector& r) {
  Selectable::Reflect(r);
  // The members are handed over directly, so neither Clamped nor the event runs here; Awake brings
  // the value into range.
  r.Field("fillRect", fillRect_);
  r.Field("handleRect", handleRect_);
  r.Field("direction", direction_);
  r.Field("minValue", minValue_);
  r.Field("maxValue", maxValue_);
  r.Field("wholeNumbers", wholeNumbers_);
  r.Field("value", value_);
  ReflectEvent(r, "onValueChanged", onValueChanged);
  r.Op("SetValue", [this](const OpArgs& a) { SetValue(static_cast<float>(a.number())); });
}

}  // namespace skewers
