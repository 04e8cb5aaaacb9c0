// The physics settings file: any text gives a layer matrix and a gravity or is refused with an
// error; the gravity taken is always one Box2D can use.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/base/Debug.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsLayers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (skewers::Debug::SetTerminalLevel(skewers::LogLevel::None), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  skewers::PhysicsLayers layers;
  skewers::Vector2 gravity{0, -9.81f};
  layers.Load(text, "settings/Physics2D.json", gravity);
  if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y) ||
      std::fabs(gravity.x) > skewers::Physics2D::kMaxGravity || std::fabs(gravity.y) > skewers::Physics2D::kMaxGravity)
    std::abort();
  return 0;
}
