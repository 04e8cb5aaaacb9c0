// Slider: a value between minValue and maxValue shown by a fill and a handle, and set by
// pressing or dragging along it while it reacts; a progress bar when it is not interactable.
//
// The fill rectangle's anchors run from the slider's start to the value's share of its length
// (the other axis keeps the designer's anchors), and the handle's anchors sit at that share, so
// both follow the slider's size. Pressing or dragging sets the value from the pointer's place
// along the handle's parent (else the fill's parent, else the slider itself). Directions:
// LeftToRight 0, RightToLeft 1, BottomToTop 2, TopToBottom 3.
//
// Supports: whole numbers, setting the value from code with or without the event, any canvas.
// Does not support: keyboard steps, scroll wheels.
#pragma once

#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace skewers {

enum class SliderDirection : std::int32_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider final : public Selectable, public IDragHandler {
  SKEWERS_TYPE(Slider, Selectable, "Skewers.UI.Slider")

 public:
  /// Called with the new value each time it changes.
  UIEvent<float> onValueChanged;

  float value() const { return value_; }
  /// Sets the value (kept within min..max, rounded for whole numbers); calls onValueChanged when
  /// it changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  /// The value as a share of min..max, 0..1.
  float normalizedValue() const;
  void SetNormalizedValue(float n) { SetValue(minValue_ + (maxValue_ - minValue_) * n); }
  float minValue() const { return minValue_; }
  void SetMinValue(float v) { minValue_ = v; SetValueWithoutNotify(value_); }
  float maxValue() const { return maxValue_; }
  void SetMaxValue(float v) { maxValue_ = v; SetValueWithoutNotify(value_); }
  bool wholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool v) { wholeNumbers_ = v; SetValueWithoutNotify(value_); }
  SliderDirection direction() const { return direction_; }
  void SetDirection(SliderDirection d) { direction_ = d; UpdateVisuals(); }
  RectTransform* fillRect() const { return fillRect_.Get(); }
  void SetFillRect(RectTransform* r) { fillRect_ = r; UpdateVisuals(); }
  RectTransform* handleRect() const { return handleRect_.Get(); }
  void SetHandleRect(RectTransform* r) { handleRect_ = r; UpdateVisuals(); }

  void OnPointerDown(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void Awake() override;
  void LateUpdate() override;
  void Reflect(Reflector& r) override;

 private:
  float Clamped(float v) const;
  void Set(float v, bool notify);
  void SetFromPointer(const PointerEventData& data);
  void UpdateVisuals();

  Ref<RectTransform> fillRect_;
  Ref<RectTransform> handleRect_;
  SliderDirection direction_ = SliderDirection::LeftToRight;
  float minValue_ = 0;
  float maxValue_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
};

}  // namespace skewers
