/*
 * Keeps the drawable's size, density and fullscreen flag in one RunStatic record, which the
 * setters write and the getters read afresh on each call.
 */
#include "platform/render/Screen.h"

#include <algorithm>

#include "platform/scene/RunStatic.h"

namespace skewers {
namespace {
struct ScreenState {
  int width = Screen::kDefaultWidth;
  int height = Screen::kDefaultHeight;
  float density = 1;
  bool fullScreen = false;
};
ScreenState& State() { return RunStatic<ScreenState>(); }
}  // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }
Rect Screen::safeArea() {
  return {0, 0, static_cast<float>(State().width), static_cast<float>(State().height)};
}
float Screen::pixelDensity() { return State().density; }
bool Screen::fullScreen() { return State().fullScreen; }

void Screen::SetSize(int width, int height, float pixelDensity) {
  // A 0 by 0 drawable is stored as 1 by 1, so neither side can be a zero divisor.
  State().width = std::max(1, width);
  State().height = std::max(1, height);
  // Zero, negative and NaN densities fail this test and become 1.
  State().density = pixelDensity > 0 ? pixelDensity : 1;
}
void Screen::SetFullScreen(bool value) { State().fullScreen = value; }

}  // namespace skewers
