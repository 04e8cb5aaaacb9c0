// Shared pieces of the core suites: a fresh engine per test (EngineTest) plus the event bus
// on demand, and small subscriber and manager types.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "core/IDelegate.h"
#include "core/MonoSingleton.h"
#include "core/QuilMono.h"
#include "support/Harness.h"

namespace skewers::testing {

/// A subscriber or target that is not an engine object.
struct PlainDelegate : IDelegate {};

/// A component that may subscribe (drops its subscriptions when destroyed).
class ListenerMono : public QuilMono {
  SKEWERS_TYPE(ListenerMono, QuilMono, "Tests.ListenerMono")

 public:
  int heard = 0;
};

/// A component manager (keeps its subscriptions when destroyed).
class TestMgr : public MonoSingleton<TestMgr> {
  SKEWERS_TYPE(TestMgr, MonoSingleton<TestMgr>, "Tests.TestMgr")

 public:
  int heard = 0;
};

class CoreTest : public EngineTest {
 protected:
  /// The event bus, registered, with the registry marked initialised.
  DelegateMgr& Bus() {
    DelegateMgr* bus = Game::AddMgr<DelegateMgr>(false);
    Game::SetIsInited(true);
    return *bus;
  }

  /// Texts of the captured lines that contain `part`, in order.
  std::vector<std::string> Lines(std::string_view part) const {
    std::vector<std::string> out;
    for (const auto& line : log.Lines())
      if (line.text.find(part) != std::string::npos) out.push_back(line.text);
    return out;
  }

  template <class T>
  T& AddOn(const std::string& name) {
    return GameObject::Create(name).AddComponent<T>();
  }
};

}  // namespace skewers::testing
