// A component that reports itself to a singleton helper (Singleton<Self> or SceneSingleton<Self>)
// from its own creation and destruction steps, as the helpers ask, and keeps the helper's errors
// in SingletonErrors() (a hook must not throw into the engine).
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scene/Component.h"

namespace skewers::testing {

inline std::vector<std::string>& SingletonErrors() {
  static std::vector<std::string> errors;
  return errors;
}

template <template <class> class Helper, class Self>
class Reporting : public Component {
 public:
  void Awake() override { Guard([this] { Helper<Self>::OnInstanceCreated(static_cast<Self*>(this)); }); }
  void OnDestroy() override { Guard([this] { Helper<Self>::OnInstanceDestroyed(static_cast<Self*>(this)); }); }

 private:
  template <class F>
  static void Guard(F&& f) {
    try {
      f();
    } catch (const std::logic_error& e) {
      SingletonErrors().push_back(e.what());
    }
  }
};

}  // namespace skewers::testing
