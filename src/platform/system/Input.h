// Input: the pointer and the keyboard as the game reads them, fed from SDL events.
//
// Mouse and touch are one pointer: a left mouse button or a finger presses it. SDL also turns
// every touch into a synthetic mouse event; those (`which` == SDL_TOUCH_MOUSEID) are ignored,
// so a tap is counted once. Positions are screen pixels, origin lower-left, y up, as Camera
// converts them.
//
// The window feeds events in the engine's Input phase, at the start of every frame; the
// "this frame" queries then hold until the next frame's Input phase. Tests inject events with
// SDL_PushEvent (or Feed) and run a frame.
//
// Typing arrives as SDL text input (what the keyboard layout and input method produce, UTF-8)
// interleaved with the editing keys (backspace, delete, arrows, home, end, return, escape; held
// keys repeat), in the order typed, for the UI's input fields.
//
// Supports: one pointer (the first finger down owns it until it lifts), its press and release
// this frame, whether it is held, its position, the pointer events of this frame in order,
// key presses and releases by SDL key code, typed text and editing keys. Does not support:
// multi-touch gestures, the mouse's other buttons, the scroll wheel, text being composed by an
// input method (only what it commits arrives).
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/base/Math.h"

namespace skewers {

/// A key, by SDL key code (SDLK_SPACE, SDLK_F11, SDLK_a).
using KeyCode = SDL_Keycode;

/// What happened to the pointer.
enum class PointerPhase { Down, Move, Up };

/// One change of the pointer, in the order it happened within the frame.
struct PointerEvent {
  PointerPhase phase;
  /// Screen pixels, origin lower-left.
  Vector2 position;
  /// True when a finger made it, false for the mouse.
  bool touch;
};

/// A piece of typing: the text typed (UTF-8), or an editing key when `text` is empty.
struct TextInputEvent {
  std::string text;
  KeyCode key = SDLK_UNKNOWN;
};

class Input {
 public:
  /// True in the frame the pointer was pressed. `button` 0 is the pointer (left mouse button
  /// or a finger); other buttons read false.
  static bool GetMouseButtonDown(int button);
  /// True in the frame the pointer was released.
  static bool GetMouseButtonUp(int button);
  /// True while the pointer is held.
  static bool GetMouseButton(int button);
  /// The pointer's last position in screen pixels (z is 0).
  static Vector3 mousePosition();
  /// The pointer's presses, moves and releases of this frame, in order.
  static const std::vector<PointerEvent>& pointerEvents();

  /// True in the frame the key went down (key repeats do not count).
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  /// True while the key is held.
  static bool GetKey(KeyCode key);
  /// This frame's typed text and editing keys, in order (see the file comment).
  static const std::vector<TextInputEvent>& textInput();
  /// Asks SDL for text input (an on-screen keyboard where there is one); the UI calls it while
  /// an input field is edited.
  static void StartTextInput();
  static void StopTextInput();

  // ---- Feeding (the window, and tests) ----
  /// Starts a new frame: forgets this frame's presses, releases and pointer events.
  static void BeginFrame();
  /// Takes one SDL event; events of other kinds are ignored. True when it was used.
  static bool Feed(const SDL_Event& event);
  /// Window points to screen pixels: the window's pixel density (set by the window).
  static void SetPointScale(float pixelsPerPoint);
};

}  // namespace skewers
