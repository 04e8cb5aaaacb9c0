// Shared pieces of the building-block suites: the window suites' engine, event bus and window
// manager (UiTest), here on a headless 200×400 window with the manager's object as a
// screen-space canvas of constant pixel size (one canvas unit is one pixel, (0, 0) the screen's
// lower-left corner), every layer root and window stretched over the screen, buttons placed by
// their lower-left corner, and taps pushed through SDL's event queue as a player's mouse makes
// them.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "../ui/UiFixture.h"
#include "core/IDelegate.h"
#include "core/QuilMono.h"
#include "platform/render/Screen.h"
#include "platform/system/Window.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/HeadlessWindow.h"

namespace skewers::testing {

/// A subscriber or target that is not an engine object.
struct Listener : IDelegate {};

/// A pop-up's screen as the game's would be: subscribes to the pop-up text before its first
/// frame and writes "弹窗 heard <text>" to the test's trace.
class PopTextSub : public UISub {
  SKEWERS_TYPE(PopTextSub, UISub, "Tests.PopTextSub")

 public:
  void Start() override {
    if (DelegateMgr* bus = Game::GetMgr<DelegateMgr>())
      bus->Sub<std::string>(this, [](const std::string& text) {
        if (UiTrace()) UiTrace()->push_back("弹窗 heard " + text);
      }, "弹窗信息");
  }
};

/// A component with one named operation, "记下", that writes its argument's text form to the
/// test's trace (UiTrace) as "记下 <argument>".
class OpRecorder : public QuilMono {
  SKEWERS_TYPE(OpRecorder, QuilMono, "Tests.OpRecorder")

 public:
  void Reflect(Reflector& r) override {
    QuilMono::Reflect(r);
    r.Op("记下", [](const OpArgs& a) {
      if (UiTrace()) UiTrace()->push_back("记下 " + a.ToString());
    });
  }
};

class ScreensTest : public UiTest {
 protected:
  static constexpr int kWidth = 200, kHeight = 400;

  ScreensTest() {
    window = OpenHeadlessWindow(kWidth, kHeight, 1);
    canvas = &mgr->gameObject().AddComponent<Canvas>();
    for (const Ref<GameObject>& root : mgr->layersList) Stretch(*root);
  }
  ~ScreensTest() override { window.reset(); }

  /// Gives `go` a RectTransform that fills its parent.
  static RectTransform& Stretch(GameObject& go) {
    auto* rt = go.GetComponent<RectTransform>();
    if (!rt) rt = &go.AddComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
    return *rt;
  }

  /// A window as UiTest::MakeWindow makes it, filling the screen.
  UIMain& MakeScreenWindow(const WindowSetup& setup, GameObject* parent = nullptr, bool activate = true) {
    UIMain& w = MakeWindow(setup, parent, false);
    Stretch(w.gameObject());
    if (activate) w.gameObject().SetActive(true);
    return w;
  }

  /// A white button on `parent` whose lower-left corner is at (x, y), w × h pixels.
  static Button& AddButton(GameObject& parent, const std::string& name, float x, float y, float w = 80, float h = 40) {
    GameObject& go = GameObject::Create(name, parent.scene());
    go.transform().SetParent(&parent.transform(), false);
    auto& rt = go.AddComponent<RectTransform>();
    rt.SetAnchors({0, 0}, {0, 0});
    rt.SetSizeDelta({w, h});
    rt.SetAnchoredPosition({x + w / 2, y + h / 2});
    go.AddComponent<Image>().SetColor({1, 1, 1, 1});
    return go.AddComponent<Button>();
  }

  /// Presses and releases the mouse at screen pixel (x, y), origin lower-left, and runs the
  /// frame that takes them.
  void Tap(int x, int y) {
    Push(SDL_MOUSEBUTTONDOWN, x, y);
    Push(SDL_MOUSEBUTTONUP, x, y);
    RunFrames(1);
  }

  std::unique_ptr<Window> window;
  Canvas* canvas = nullptr;

 private:
  static void Push(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = kHeight - y;
    SDL_PushEvent(&e);
  }
};

}  // namespace skewers::testing
