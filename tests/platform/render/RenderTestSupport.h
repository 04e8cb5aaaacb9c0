// Helpers for the rendering tests: a headless window on a test engine, sprites made from
// pixels, and pixel sampling of what was drawn.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/system/Window.h"
#include "support/Harness.h"
#include "support/Require.h"

namespace skewers::testing {

/// An 8-bit colour read from a frame.
struct Rgba {
  int r = 0, g = 0, b = 0, a = 255;
  /// True when every channel is within `tolerance` of `o`'s.
  bool Near(const Rgba& o, int tolerance = 3) const {
    return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance && std::abs(b - o.b) <= tolerance &&
           std::abs(a - o.a) <= tolerance;
  }
};
inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
  return os << "rgba(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}
inline constexpr Rgba kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255},
    kBlack{0, 0, 0};

/// The colour of pixel (x, y) of `s`, counted from the top-left corner as SDL does.
inline Rgba PixelAt(const SDL_Surface& s, int x, int y) {
  Uint32 value = 0;
  const auto* row = static_cast<const std::uint8_t*>(s.pixels) + y * s.pitch;
  std::memcpy(&value, row + x * s.format->BytesPerPixel, s.format->BytesPerPixel);
  Uint8 r, g, b, a;
  SDL_GetRGBA(value, s.format, &r, &g, &b, &a);
  return {r, g, b, a};
}

/// A sprite of `w`×`h` pixels whose colours `paint(x, y)` gives, (0, 0) the top-left pixel.
inline std::shared_ptr<Sprite> MakeSprite(int w, int h, const std::function<Rgba(int, int)>& paint,
                                          SpriteSettings settings = {}, std::string name = "test") {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgba c = paint(x, y);
      const Uint32 v = SDL_MapRGBA(s->format, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g),
                                   static_cast<Uint8>(c.b), static_cast<Uint8>(c.a));
      std::memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4, &v, 4);
    }
  return Sprite::FromSurface(*s, std::move(name), settings);
}

/// A test engine with a headless 200×400 window drawn in one piece (RenderSceneTest checks the
/// bands) and a camera at the origin showing 2 units above and below: 100 pixels per unit,
/// world (0, 0) at pixel (100, 200).
class RenderTest : public EngineTest {
 protected:
  static constexpr int kWidth = 200, kHeight = 400;

  RenderTest() {
    WindowSettings settings;
    settings.headless = true;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.renderThreads = 1;
    window = Window::Open(settings);
    GameObject& cam = GameObject::Create("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 0, -10});
    camera = &cam.AddComponent<Camera>();
    camera->SetOrthographicSize(2);
    camera->SetBackgroundColor({0, 0, 0, 1});
  }
  ~RenderTest() override { window.reset(); }

  /// A sprite renderer on a new object at world `position`.
  SpriteRenderer& AddSprite(const std::string& name, std::shared_ptr<Sprite> sprite, Vector3 position) {
    GameObject& go = GameObject::Create(name);
    go.transform().SetPosition(position);
    auto& r = go.AddComponent<SpriteRenderer>();
    r.SetSprite(std::move(sprite));
    return r;
  }

  /// Runs one frame and returns the colour at world point `p`.
  Rgba Frame(Vector3 p) {
    RunFrames(1);
    return At(p);
  }
  /// The colour of the last frame at world point `p`.
  Rgba At(Vector3 p) {
    if (!pixels || pixelsFrame != Time::frameCount()) {
      pixels = Require(window, "the headless window")->ReadPixels();
      pixelsFrame = Time::frameCount();
    }
    const Vector3 s = camera->WorldToScreenPoint(p);
    return PixelAt(*Require(pixels, "the pixels of the last frame"), static_cast<int>(s.x),
                   kHeight - 1 - static_cast<int>(s.y));
  }

  std::unique_ptr<Window> window;
  Camera* camera = nullptr;
  SurfacePtr pixels;
  std::int64_t pixelsFrame = -1;
};

/// One colour everywhere.
inline std::function<Rgba(int, int)> Solid(Rgba c) {
  return [c](int, int) { return c; };
}

}  // namespace skewers::testing
