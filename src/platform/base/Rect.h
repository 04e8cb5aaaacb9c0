// Rect: an axis-aligned rectangle, used for screen areas in pixels.
#pragma once

namespace skewers {

/// An axis-aligned rectangle: (x, y) is its lower-left corner; width and height are not
/// negative. Units are those of the caller (pixels for the screen).
struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  /// True when (px, py) lies inside or on the lower and left edges.
  constexpr bool Contains(float px, float py) const { return px >= x && py >= y && px < xMax() && py < yMax(); }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace skewers
