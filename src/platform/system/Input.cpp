/*
 * Turns SDL events into pointer and keyboard state that the game polls during a frame. Feed
 * updates a shared InputState, sending mouse and finger changes through Pointer after converting
 * them to screen pixels. BeginFrame must run before the frame's events are fed, since it clears
 * the one-frame flags and lists. Held keys, the pointer's position and the finger that owns it
 * carry over from frame to frame.
 */
#include "platform/system/Input.h"

#include <algorithm>

#include "platform/render/Screen.h"
#include "platform/scene/RunStatic.h"

namespace skewers {
namespace {
struct InputState {
  bool down = false, up = false, held = false;
  Vector2 position;
  std::vector<PointerEvent> events;
  /// The finger that owns the pointer while held by touch; -1 when the mouse holds it or none.
  SDL_FingerID finger = -1;
  // Tells whether a finger owns the pointer; the id in finger is compared only while this is true.
  bool fingerHeld = false;
  std::vector<KeyCode> keysDown, keysUp, keysHeld;
  std::vector<TextInputEvent> typing;
  float pointScale = 1;
};
InputState& State() { return RunStatic<InputState>(); }

/// Keys that edit text, which input fields receive with their repeats.
bool IsEditingKey(KeyCode k) {
  switch (k) {
    case SDLK_BACKSPACE: case SDLK_DELETE: case SDLK_LEFT: case SDLK_RIGHT: case SDLK_HOME: case SDLK_END:
    case SDLK_RETURN: case SDLK_KP_ENTER: case SDLK_ESCAPE:
      return true;
    default:
      return false;
  }
}

bool Has(const std::vector<KeyCode>& list, KeyCode k) { return std::find(list.begin(), list.end(), k) != list.end(); }

// A press and release fed in the same frame leave down and up both true and held false; the order
// survives in events. A move changes only the position and the event list.
void Pointer(PointerPhase phase, Vector2 position, bool touch) {
  InputState& s = State();
  s.position = position;
  s.events.push_back({phase, position, touch});
  if (phase == PointerPhase::Down) {
    s.down = true;
    s.held = true;
  } else if (phase == PointerPhase::Up) {
    s.up = true;
    s.held = false;
  }
}

/// Window points (origin top-left) to screen pixels (origin lower-left).
Vector2 FromWindow(float x, float y) {
  const float k = State().pointScale;
  // Scaling comes before the flip because the height is in pixels. At scale 2 and height 1000,
  // window point (10, 20) becomes (20, 960).
  return {x * k, static_cast<float>(Screen::height()) - y * k};
}
/// Normalised touch coordinates (0..1 across the window, origin top-left) to screen pixels.
Vector2 FromTouch(float x, float y) {
  // The point scale plays no part here. On an 800 by 600 screen, touch (0.25, 0.25) becomes (200,
  // 450).
  return {x * static_cast<float>(Screen::width()), static_cast<float>(Screen::height()) * (1 - y)};
}
}  // namespace

bool Input::GetMouseButtonDown(int button) { return button == 0 && State().down; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && State().up; }
bool Input::GetMouseButton(int button) { return button == 0 && State().held; }
Vector3 Input::mousePosition() { return State().position; }
const std::vector<PointerEvent>& Input::pointerEvents() { return State().events; }
bool Input::GetKeyDown(KeyCode key) { return Has(State().keysDown, key); }
bool Input::GetKeyUp(KeyCode key) { return Has(State().keysUp, key); }
bool Input::GetKey(KeyCode key) { return Has(State().keysHeld, key); }
const std::vector<TextInputEvent>& Input::textInput() { return State().typing; }
void Input::StartTextInput() { SDL_StartTextInput(); }
void Input::StopTextInput() { SDL_StopTextInput(); }
// Zero, negative and NaN scales fall back to 1, so mouse positions cannot collapse to a point or
// be mirrored.
void Input::SetPointScale(float pixelsPerPoint) { State().pointScale = pixelsPerPoint > 0 ? pixelsPerPoint : 1; }

void Input::BeginFrame() {
  InputState& s = State();
  s.down = s.up = false;
  s.events.clear();
  s.keysDown.clear();
  s.keysUp.clear();
  s.typing.clear();
}

bool Input::Feed(const SDL_Event& e) {
  InputState& s = State();
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // A touch also arrives as a mouse event; the finger event already counted it.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      if (s.fingerHeld) return false;  // a finger owns the pointer
      Pointer(e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up,
              FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), false);
      return true;
    }
    case SDL_MOUSEMOTION:
      // Motion counts without a button pressed, so the position follows a hovering mouse.
      if (e.motion.which == SDL_TOUCH_MOUSEID || s.fingerHeld) return false;
      Pointer(PointerPhase::Move, FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), false);
      return true;
    case SDL_FINGERDOWN:
      // A finger landing during a mouse press is refused too. Its later motion and lift are then
      // dropped, because it never became the owner.
      if (s.fingerHeld || s.held) return false;  // one pointer: later fingers are not it
      s.fingerHeld = true;
      s.finger = e.tfinger.fingerId;
      Pointer(PointerPhase::Down, FromTouch(e.tfinger.x, e.tfinger.y), true);
      return true;
    case SDL_FINGERMOTION:
      // Without the id check, a second finger's movement would make the pointer jump between the
      // two.
      if (!s.fingerHeld || e.tfinger.fingerId != s.finger) return false;
      Pointer(PointerPhase::Move, FromTouch(e.tfinger.x, e.tfinger.y), true);
      return true;
    case SDL_FINGERUP:
      if (!s.fingerHeld || e.tfinger.fingerId != s.finger) return false;
      s.fingerHeld = false;
      s.finger = -1;
      Pointer(PointerPhase::Up, FromTouch(e.tfinger.x, e.tfinger.y), true);
      return true;
    case SDL_TEXTINPUT:
      s.typing.push_back({e.text.text, SDLK_UNKNOWN});
      return true;
    case SDL_KEYDOWN:
      // Comes before the repeat check, so holding Backspace keeps adding edits to typing while
      // GetKeyDown reports only the first press.
      if (IsEditingKey(e.key.keysym.sym)) s.typing.push_back({"", e.key.keysym.sym});
      if (e.key.repeat) return true;
      // Keeps one entry per key even if a second press arrives without a release between them.
      if (!Has(s.keysHeld, e.key.keysym.sym)) s.keysHeld.push_back(e.key.keysym.sym);
      s.keysDown.push_back(e.key.keysym.sym);
      return true;
    case SDL_KEYUP:
      // Only the held list loses the key. A key tapped within one frame therefore reads true from
      // both GetKeyDown and GetKeyUp, but false from GetKey.
      std::erase(s.keysHeld, e.key.keysym.sym);
      s.keysUp.push_back(e.key.keysym.sym);
      return true;
    default:
      return false;
  }
}

}  // namespace skewers
