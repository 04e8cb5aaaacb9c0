// What text costs in a window: a headless 720×1280 frame of a window of 20 sliced images and 40
// texts (Chinese and English labels from the game's string table), laid out and drawn, against
// the same frame of the same 20 images without text, measured first in the same run. A second
// case changes every text every frame (timers, counters), so each is laid out again each frame.
// Goal: a window's text costs at most as much again as its images (ratio under 2).
//
// And the glyph cache's memory for the game's windows: every string of the string table, in
// both languages, with the digits of timers and counters, drawn at the three sizes the windows
// use; the bitmaps the cache holds then, and the glyphs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/system/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GlyphCache.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

using namespace skewers;

/// The game's localised strings, Chinese and English, in table order.
std::vector<std::string> GameStrings() {
  std::ifstream in(std::string(SKEWERS_ASSET_DIR) + "/_Configs/StringLocalizationConfig.json");
  std::vector<std::string> out;
  try {
    const nlohmann::json table = nlohmann::json::parse(in);
    for (const auto& row : table.at("configs")) {
      out.push_back(row.value("cn", ""));
      out.push_back(row.value("en", ""));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "UIBench: cannot read the string table: %s\n", e.what());
  }
  if (out.empty()) out = {"开始游戏", "Play"};
  return out;
}

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

RectTransform& Element(GameObject& parent, const char* name, Vector2 at, Vector2 size) {
  GameObject& go = GameObject::Create(name, parent.scene());
  go.transform().SetParent(&parent.transform(), false);
  auto& rt = go.AddComponent<RectTransform>();
  rt.SetAnchors({0, 1}, {0, 1});
  rt.SetPivot({0, 1});
  rt.SetAnchoredPosition({at.x, -at.y});
  rt.SetSizeDelta(size);
  return rt;
}

struct Scene {
  std::unique_ptr<Window> window;
  std::vector<Text*> texts;
};

/// The benchmark window: 20 images in a 4 × 5 grid, each with a title and a value when `text`.
void Build(Scene& scene, bool text) {
  WindowSettings ws;
  ws.headless = true;
  ws.width = 720;
  ws.height = 1280;
  scene.window = Window::Open(ws);
  GameObject& cam = GameObject::Create("Main Camera");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 0, -10});
  cam.AddComponent<Camera>();
  GameObject& root = GameObject::Create("Canvas");
  Canvas& canvas = root.AddComponent<Canvas>();
  canvas.SetUiScaleMode(ScaleMode::ScaleWithScreenSize);
  canvas.SetReferenceResolution({720, 1280});
  const std::vector<std::string> strings = GameStrings();
  for (int i = 0; i < 20; ++i) {
    const Vector2 at{20 + static_cast<float>(i % 4) * 175, 40 + static_cast<float>(i / 4) * 245};
    RectTransform& card = Element(root, "Card", at, {160, 225});
    Image& image = card.gameObject().AddComponent<Image>();
    image.SetSpritePath("sprites/ui/Rounded");
    image.SetType(ImageType::Sliced);
    image.SetColor({0.95f, 0.92f - static_cast<float>(i % 5) * 0.05f, 0.85f, 1});
    if (!text) continue;
    RectTransform& title = Element(card.gameObject(), "Title", {10, 20}, {140, 90});
    Text& t = title.gameObject().AddComponent<Text>();
    t.SetText(strings[static_cast<std::size_t>(i * 2) % strings.size()] + " " +
              strings[static_cast<std::size_t>(i * 2 + 1) % strings.size()]);
    t.SetFontSize(24);
    t.SetColor({0.23f, 0.16f, 0.12f, 1});
    RectTransform& value = Element(card.gameObject(), "Value", {10, 130}, {140, 60});
    Text& v = value.gameObject().AddComponent<Text>();
    v.SetText("<color=red>00:0" + std::to_string(i % 10) + "</color> " + std::to_string(i) + "/4");
    v.SetFontSize(30);
    v.SetAlignment(TextAnchor::MiddleCenter);
    scene.texts.push_back(&t);
    scene.texts.push_back(&v);
  }
}

/// range(0): 0 images only, 1 with 40 texts, 2 with 40 texts changed every frame.
void BM_UIWindowFrame(benchmark::State& state) {
  Engine engine;
  Scene scene;
  Build(scene, state.range(0) > 0);
  if (!scene.window) {
    state.SkipWithError("no headless window");
    return;
  }
  engine.RunFrames(3);  // textures and glyphs made
  const bool changing = state.range(0) == 2;
  std::vector<double> ms;
  int frame = 0;
  for (auto _ : state) {
    if (changing) {
      ++frame;
      for (std::size_t i = 0; i < scene.texts.size(); ++i)
        scene.texts[i]->SetText(i % 2 ? "<color=red>00:" + std::to_string(10 + (frame + static_cast<int>(i)) % 50) +
                                            "</color> " + std::to_string((frame / 7 + static_cast<int>(i)) % 5) + "/4"
                                      : scene.texts[i]->text());
    }
    const auto t0 = std::chrono::steady_clock::now();
    engine.RunFrame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["median_ms"] = Percentile(ms, 0.5);
  state.counters["p99_ms"] = Percentile(ms, 0.99);
  state.counters["draw_calls"] = scene.window->graphics().drawCalls();
  static const char* kNames[] = {"20 images, no text", "20 images and 40 texts", "20 images and 40 changing texts"};
  std::printf("UI window frame at 720x1280, %s, %d bands: median %.2f ms, p99 %.2f ms over %zu frames, %d draw calls\n",
              kNames[state.range(0)], scene.window->graphics().bands(), Percentile(ms, 0.5), Percentile(ms, 0.99),
              ms.size(), scene.window->graphics().drawCalls());
  scene.window.reset();
}
BENCHMARK(BM_UIWindowFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(1.0);

/// The glyph cache after every string of the game drawn at the windows' sizes.
void BM_GlyphCacheForTheGamesStrings(benchmark::State& state) {
  Engine engine;
  WindowSettings ws;
  ws.headless = true;
  ws.width = 720;
  ws.height = 1280;
  auto window = Window::Open(ws);
  GameObject& root = GameObject::Create("Canvas");
  Canvas& canvas = root.AddComponent<Canvas>();
  canvas.SetUiScaleMode(ScaleMode::ScaleWithScreenSize);
  canvas.SetReferenceResolution({720, 1280});
  std::vector<std::string> strings = GameStrings();
  strings.push_back("0123456789:/ 00:00 0/4");
  Text* text = nullptr;
  {
    RectTransform& rt = Element(root, "Text", {0, 0}, {720, 1280});
    text = &rt.gameObject().AddComponent<Text>();
  }
  for (auto _ : state) {
    for (int size : {24, 32, 48})
      for (const std::string& s : strings) {
        text->SetFontSize(size);
        text->SetText(s);
        engine.RunFrame();
      }
  }
  const GlyphCache& cache = GlyphCache::Current();
  state.counters["glyphs"] = static_cast<double>(cache.glyphCount());
  state.counters["bitmap_KiB"] = static_cast<double>(cache.bitmapBytes()) / 1024;
  std::printf("glyph cache for the game's %zu strings at 24, 32 and 48 units (720x1280): %zu glyphs, %.1f KiB of "
              "bitmaps (the graphics pass keeps a texture and a raster copy of each: about %.1f KiB more)\n",
              strings.size(), cache.glyphCount(), static_cast<double>(cache.bitmapBytes()) / 1024,
              2.0 * static_cast<double>(cache.bitmapBytes()) / 1024);
  window.reset();
}
BENCHMARK(BM_GlyphCacheForTheGamesStrings)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

SKEWERS_BENCHMARK_MAIN({"window frame, 40 texts against the same 20 images without text", "BM_UIWindowFrame/1/min_time:1.000",
                         "BM_UIWindowFrame/0/min_time:1.000", 2, "texts", "images"},
                        {"window frame, 40 texts changed every frame against the same 20 images without text",
                         "BM_UIWindowFrame/2/min_time:1.000", "BM_UIWindowFrame/0/min_time:1.000", 2, "changing texts",
                         "images"});
