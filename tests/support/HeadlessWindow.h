// A headless window for the running engine: the engine's rasteriser draws on a surface of the
// given size, and taps pushed as SDL events reach the game through it as through a real window.
#pragma once

#include <memory>

#include "platform/system/Window.h"

namespace skewers::testing {

/// Opens a headless window of `width` × `height` pixels drawn by `renderThreads` threads (0: one
/// per core); null after an error log when SDL refuses it.
inline std::unique_ptr<Window> OpenHeadlessWindow(int width, int height, int renderThreads = 0) {
  WindowSettings settings;
  settings.headless = true;
  settings.width = width;
  settings.height = height;
  settings.renderThreads = renderThreads;
  return Window::Open(settings);
}

}  // namespace skewers::testing
