// Helpers for the UI toolkit's tests: a headless window with a screen-space canvas on a test
// engine, elements placed by anchors and size, and pixel sampling in screen pixels.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../render/RenderTestSupport.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/HeadlessWindow.h"

namespace skewers::testing {

/// A test engine with a headless 200×400 window (drawn in one piece) and a screen-space canvas
/// of constant pixel size: one canvas unit is one pixel, (0, 0) the screen's lower-left corner
/// at the canvas's lower-left.
class UITest : public EngineTest {
 protected:
  static constexpr int kWidth = 200, kHeight = 400;

  UITest() {
    window = OpenHeadlessWindow(kWidth, kHeight, 1);
    GameObject& go = GameObject::Create("Canvas");
    canvas = &go.AddComponent<Canvas>();
  }
  ~UITest() override { window.reset(); }

  /// A new object under `parent` with a RectTransform at anchors min..max, pivot at the centre,
  /// `size` added to the anchors' span and its pivot `at` from the anchors' pivot point.
  static RectTransform& AddElement(GameObject& parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                                   Vector2 size, Vector2 at = {}) {
    GameObject& go = GameObject::Create(name, parent.scene());
    go.transform().SetParent(&parent.transform(), false);
    auto& rt = go.AddComponent<RectTransform>();
    rt.SetAnchors(anchorMin, anchorMax);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(at);
    return rt;
  }
  /// A plain-colour image whose lower-left corner is at (x, y) of the canvas, w × h units.
  Image& AddBox(GameObject& parent, const std::string& name, float x, float y, float w, float h, Color color) {
    RectTransform& rt = AddElement(parent, name, {0, 0}, {0, 0}, {w, h}, {x + w / 2, y + h / 2});
    Image& image = rt.gameObject().AddComponent<Image>();
    image.SetColor(color);
    return image;
  }
  Image& AddBox(const std::string& name, float x, float y, float w, float h, Color color) {
    return AddBox(canvas->gameObject(), name, x, y, w, h, color);
  }

  /// The colour of the last frame at screen pixel (x, y), origin lower-left.
  Rgba At(int x, int y) {
    if (!pixels || pixelsFrame != Time::frameCount()) {
      pixels = window->ReadPixels();
      pixelsFrame = Time::frameCount();
    }
    return PixelAt(*pixels, x, pixels->h - 1 - y);
  }
  Rgba Frame(int x, int y) {
    RunFrames(1);
    return At(x, y);
  }

  std::unique_ptr<Window> window;
  Canvas* canvas = nullptr;
  SurfacePtr pixels;
  std::int64_t pixelsFrame = -1;
};

}  // namespace skewers::testing
