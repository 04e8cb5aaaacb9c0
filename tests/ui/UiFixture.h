// Shared pieces of the window suites: a fresh engine on the virtual clock with the event bus and
// a window manager in the scene (its four layer roots under it, the Hiden root inactive), a
// screen component that writes each notification it hears to the test's trace, and helpers to
// build windows the way templates do (built inactive, fields set, then activated).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "data/LoaderMgr.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Transform.h"
#include "support/Harness.h"
#include "ui/UIMain.h"
#include "ui/UIMgr.h"
#include "ui/UISub.h"

namespace skewers::testing {

/// The trace the screen components of the running test write to (set by UiTest).
inline std::vector<std::string>*& UiTrace() {
  static std::vector<std::string>* trace = nullptr;
  return trace;
}

/// A screen component that writes "<name>.<Notification>" to the test's trace, and throws from
/// the notification named in `throwIn`.
class TraceSub : public UISub {
  SKEWERS_TYPE(TraceSub, UISub, "Tests.TraceSub")

 public:
  std::string name = "sub";
  std::string throwIn;

  void Reflect(Reflector& r) override {
    UISub::Reflect(r);
    r.Field("name", name);
  }
  void OnShowing() override { Hear("OnShowing"); }
  void OnClosing() override { Hear("OnClosing"); }
  void OnShowed() override { Hear("OnShowed"); }
  void OnClosed() override { Hear("OnClosed"); }

 private:
  void Hear(std::string_view what) {
    if (UiTrace()) UiTrace()->push_back(name + "." + std::string(what));
    if (throwIn == what) throw std::runtime_error(name + " failed in " + std::string(what));
  }
};

/// A second screen class, derived from the first: registered under its own class.
class OtherTraceSub : public TraceSub {
  SKEWERS_TYPE(OtherTraceSub, TraceSub, "Tests.OtherTraceSub")
};

/// What a window is built with.
struct WindowSetup {
  std::string type;
  EWindowLayer defaultLayer = EWindowLayer::Still;
  float showDelay = 0;
  float closeDelay = 0;
  bool awakeHideen = false;
  std::string subName;  ///< the TraceSub's name; its type string when empty
};

class UiTest : public EngineTest {
 protected:
  UiTest() {
    UiTrace() = &trace;
    Game::AddMgr<LoaderMgr>();
    bus = Game::AddMgr<DelegateMgr>(false);
    GameObject& go = GameObject::Create("UIMgr");
    go.SetActive(false);
    mgr = &go.AddComponent<UIMgr>();
    mgr->resPath = "UI";
    for (EWindowLayer layer : {EWindowLayer::Hiden, EWindowLayer::Still, EWindowLayer::Dynamic, EWindowLayer::Pop}) {
      GameObject& root = GameObject::Create(std::string(ToString(layer)));
      root.transform().SetParent(&go.transform(), false);
      root.SetActive(layer != EWindowLayer::Hiden);
      mgr->layersList.emplace_back(&root);
    }
    go.SetActive(true);
    Game::AddMgr<UIMgr>(mgr);
    Game::SetIsInited(true);
  }
  ~UiTest() override {
    engine.reset();  // the components write to the trace while they go
    UiTrace() = nullptr;
    Resources::SetAssetRoot({});
  }

  /// Uses the window templates of tests/fixtures/ui (below "UI/").
  static void UseFixtureTemplates() { Resources::SetAssetRoot(std::string(SKEWERS_TEST_FIXTURES) + "/ui"); }

  /// A window built as a template builds it: inactive, fields set, a TraceSub on it; then
  /// placed under `parent` (the manager's object when null) and activated when `activate`.
  UIMain& MakeWindow(const WindowSetup& setup, GameObject* parent = nullptr, bool activate = true) {
    GameObject& go = GameObject::Create(setup.type.empty() ? "Window" : setup.type);
    go.SetActive(false);
    go.transform().SetParent(&(parent ? *parent : mgr->gameObject()).transform(), false);
    UIMain& window = go.AddComponent<UIMain>();
    window.uiType = setup.type;
    window.defaultLayer = setup.defaultLayer;
    window.showDelay = setup.showDelay;
    window.closeDelay = setup.closeDelay;
    window.awakeHideen = setup.awakeHideen;
    go.AddComponent<TraceSub>().name = setup.subName.empty() ? setup.type : setup.subName;
    if (activate) go.SetActive(true);
    return window;
  }

  /// The layer root of `layer`.
  GameObject& Root(EWindowLayer layer) const { return *mgr->layersList[static_cast<std::size_t>(layer)].Get(); }
  /// True when `window` hangs directly under the root of `layer`.
  bool Under(const UIMain& window, EWindowLayer layer) const {
    return window.gameObject().parent() == &Root(layer) && window.currentLayer == layer;
  }
  /// True when `window` is the last child (drawn on top) of its parent.
  static bool OnTop(const UIMain& window) {
    const GameObject* parent = window.gameObject().parent();
    return parent && parent->children().back().get() == &window.gameObject();
  }
  /// The trace from now on.
  std::vector<std::string> TakeTrace() {
    std::vector<std::string> out = std::move(trace);
    trace.clear();
    return out;
  }

  DelegateMgr* bus = nullptr;
  UIMgr* mgr = nullptr;
};

}  // namespace skewers::testing
