// EventSystem: sends the pointer's presses, drags, releases and clicks to the UI element on top
// under it, and the keyboard's typing to the element that is selected.
//
// Each frame, before any other Update, it takes the frame's pointer events from Input in the
// order they happened (mouse and touch are one pointer there, and the mouse events SDL makes
// from touches are already left out, so a tap is one press and one release). A press goes to
// the topmost graphic under the pointer that catches raycasts — canvases topmost first
// (screen-space canvases by order, then world-space ones), within a canvas the one drawn last —
// skipping graphics below canvas groups that let pointers through. From that graphic the press
// travels up the hierarchy to the first component that handles presses (a button on the
// graphic's parent gets the press on its label). Drags go to the first component above the hit
// that handles drags. The release goes to the pressed component; it is a click when the pointer
// is released over the same control it was pressed on.
//
// Pressing selects the first component above the hit that takes selection (an input field) and
// deselects the one selected before; the selected component receives the frame's typing.
//
// One event system runs: the first active one in the scenes, or one made in the engine's
// persistent scene the first time a canvas is enabled without one.
//
// Supports: press, release, click, drag, select and deselect, typed text and editing keys for
// the selected element, "is the pointer over the UI" for game input. Does not support: hover
// (a touch screen has none), scroll wheels, keyboard or controller navigation between controls,
// several pointers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/system/Input.h"

namespace skewers {

class Camera;
class Canvas;
class Graphic;

/// What a handler learns about the pointer.
struct PointerEventData {
  /// Screen pixels, origin lower-left.
  Vector2 position;
  /// Where the pointer went down.
  Vector2 pressPosition;
  bool touch = false;
  /// The world point under the pointer on the canvas of the pressed element (for a screen-space
  /// canvas, the screen point itself).
  Vector3 worldPosition;
  /// The graphic hit when the event began; null when nothing was.
  Graphic* hit = nullptr;
};

/// Handlers: components implement the ones they need.
class IPointerDownHandler {
 public:
  virtual void OnPointerDown(PointerEventData& data) = 0;

 protected:
  ~IPointerDownHandler() = default;
};
class IPointerUpHandler {
 public:
  virtual void OnPointerUp(PointerEventData& data) = 0;

 protected:
  ~IPointerUpHandler() = default;
};
class IPointerClickHandler {
 public:
  virtual void OnPointerClick(PointerEventData& data) = 0;

 protected:
  ~IPointerClickHandler() = default;
};
class IDragHandler {
 public:
  virtual void OnDrag(PointerEventData& data) = 0;

 protected:
  ~IDragHandler() = default;
};
/// An element that can be selected (an input field): it receives the keyboard while selected.
class ISelectHandler {
 public:
  virtual void OnSelect() = 0;
  virtual void OnDeselect() = 0;
  /// The keyboard's text and editing keys of this frame, in order; called each frame while
  /// selected.
  virtual void OnUpdateSelected(const std::vector<TextInputEvent>& events) = 0;

 protected:
  ~ISelectHandler() = default;
};

class EventSystem final : public Component {
  SKEWERS_TYPE(EventSystem, Component, "Skewers.UI.EventSystem")

 public:
  /// The event system that routes the pointer: the first active one; null when there is none.
  static EventSystem* current();
  /// The current event system, made in the persistent scene when there is none.
  static EventSystem& Ensure();

  /// The topmost graphic under the screen point that catches raycasts; null when there is none.
  /// `world` receives the point on that graphic's canvas.
  static Graphic* RaycastTop(Vector2 screen, Vector3* world = nullptr);
  /// Every graphic under the screen point that catches raycasts, the topmost first.
  static std::vector<Graphic*> RaycastAll(Vector2 screen);

  /// True when the pointer's last position is over a graphic that catches raycasts: a tap there
  /// belongs to the UI, not to the game behind it.
  bool IsPointerOverGameObject() const;
  /// The selected object (an input field being edited); null when none is.
  GameObject* currentSelectedGameObject() const { return selected_.Get(); }
  /// Selects `go` (null: nothing), deselecting what was selected.
  void SetSelectedGameObject(GameObject* go);

  /// Routes one pointer event now, as Update does for each of the frame's events.
  void Process(const PointerEvent& event);

  int UpdatePriority() const override { return -1000; }
  void Update() override;
  void OnDisable() override;

 private:
  void Press(const PointerEvent& event);
  void Drag(const PointerEvent& event);
  void Release(const PointerEvent& event);

  Ref<GameObject> pressed_;     // the object whose handlers got the press
  Ref<GameObject> clickTarget_;  // the object whose click handlers a release over it would call
  Ref<GameObject> dragTarget_;
  Ref<Canvas> pressCanvas_;
  Ref<GameObject> selected_;
  PointerEventData data_;
  bool down_ = false;
};

}  // namespace skewers
