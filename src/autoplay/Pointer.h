// Pointer: the autoplay player's finger. It taps the screen by handing SDL the same finger
// events a touch screen sends, so each tap goes the way a player's does — through the window's
// input, the event system and whatever window is on top — and reaches the game only where a
// player's tap would.
//
// It also finds what a player looks for: a button of an open window by its name in the window's
// template, and whether a tap at a screen point reaches a given object (nothing drawn over it
// takes the tap first).
#pragma once

#include <string>
#include <string_view>

#include "platform/base/Math.h"

namespace skewers {

class Button;
class GameObject;

class Pointer {
 public:
  /// Presses and lifts a finger at `screen` (pixels, origin lower-left). The events are taken at
  /// the start of the next frame. A point off the screen is not tapped (false).
  static bool Tap(Vector2 screen);

  /// The centre of `go`'s rectangle on the screen (pixels, origin lower-left), or of its
  /// transform's position seen through the main camera when it has no rectangle.
  static Vector2 ScreenCentre(const GameObject& go);

  /// True when a tap at `screen` reaches `target`: the topmost graphic there that takes taps is
  /// `target` or one of its children.
  static bool Reaches(const GameObject& target, Vector2 screen);

  /// The button named `name` below the window of type `windowType`, when that window is open
  /// and shown, the button reacts now and a tap at its centre reaches it; null otherwise.
  /// `at` receives the centre.
  static Button* ButtonToTap(const std::string& windowType, std::string_view name, Vector2& at);

  /// The button named `name` on an active object below the open window `windowType`, whether
  /// or not it can be tapped now; null when there is none. A name with '/' is a path below the
  /// window's root ("Panel/Row 音效/Switch"), for buttons whose names repeat.
  static Button* FindButton(const std::string& windowType, std::string_view name);

  /// True when the window of type `windowType` is registered, open and shown.
  static bool WindowShown(const std::string& windowType);
};

}  // namespace skewers
