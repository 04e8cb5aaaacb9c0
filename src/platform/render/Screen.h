// Screen: the size of what the game draws into, in pixels, and the safe area.
//
// The drawable is the window's back buffer (in pixels, which on a high-density display is more
// than the window's size in points) or, headless, the surface the software renderer draws on.
// Screen coordinates have their origin at the lower-left corner with y up, in pixels, as the
// game's pointer positions and camera conversions use them.
//
// Supports: width, height, safe area (the whole drawable: a desktop window has no notch),
// pixel density, fullscreen flag. Does not support: several displays, orientation changes
// (the game is portrait; a resized window just changes width and height).
#pragma once

#include "platform/base/Rect.h"

namespace skewers {

class Screen {
 public:
  /// The portrait size the game opens with when nothing else is asked, in pixels.
  static constexpr int kDefaultWidth = 540;
  static constexpr int kDefaultHeight = 960;

  /// Width of the drawable in pixels (kDefaultWidth until a window or surface is made).
  static int width();
  /// Height of the drawable in pixels (kDefaultHeight until a window or surface is made).
  static int height();
  /// The area safe from notches and rounded corners, in pixels, lower-left origin: the whole
  /// drawable on the desktop.
  static Rect safeArea();
  /// Drawable pixels per window point (2 on a doubled display, 1 headless).
  static float pixelDensity();
  /// True while the window covers the display.
  static bool fullScreen();

  /// Set by the window when the drawable changes; game code never calls these.
  static void SetSize(int width, int height, float pixelDensity = 1);
  static void SetFullScreen(bool value);
};

}  // namespace skewers
