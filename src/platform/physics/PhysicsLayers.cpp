#include "platform/physics/PhysicsLayers.h"

#include <nlohmann/json.hpp>

#include "platform/base/Debug.h"

namespace skewers {

PhysicsLayers::PhysicsLayers() { masks_.fill(0xFFFFFFFFu); }

void PhysicsLayers::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
    Debug::LogError("Physics2D.IgnoreLayerCollision: layer " + std::to_string(a < 0 || a >= kLayerCount ? a : b) +
                    " is outside 0..31");
    return;
  }
  const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
  if (ignore) {
    masks_[ua] &= ~(1u << b);
    masks_[ub] &= ~(1u << a);
  } else {
    masks_[ua] |= 1u << b;
    masks_[ub] |= 1u << a;
  }
  ++version_;
}

std::uint32_t PhysicsLayers::GetLayerCollisionMask(int layer) const {
  if (layer < 0 || layer >= kLayerCount) return 0;
  return masks_[static_cast<std::size_t>(layer)];
}

void PhysicsLayers::Load(std::string_view json, const std::string& source, Vector2& gravity) {
  auto fail = [&](const std::string& what) { Debug::LogError("Physics2D settings " + source + ": " + what); };
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    fail("not a JSON object; every layer collides with every other");
    return;
  }
  if (auto it = doc.find("gravity"); it != doc.end()) {
    if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number())
      gravity = {(*it)[0].get<float>(), (*it)[1].get<float>()};
    else
      fail("\"gravity\" is not two numbers; the default gravity is kept");
  }
  auto it = doc.find("ignoredLayerPairs");
  if (it == doc.end()) return;
  if (!it->is_array()) {
    fail("\"ignoredLayerPairs\" is not a list of layer pairs");
    return;
  }
  for (std::size_t i = 0; i < it->size(); ++i) {
    const nlohmann::json& pair = (*it)[i];
    const bool numbers = pair.is_array() && pair.size() == 2 && pair[0].is_number_integer() && pair[1].is_number_integer();
    const int a = numbers ? pair[0].get<int>() : -1, b = numbers ? pair[1].get<int>() : -1;
    if (!numbers || a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
      fail("\"ignoredLayerPairs\"[" + std::to_string(i) + "] is not two layers in 0..31; it is skipped");
      continue;
    }
    IgnoreLayerCollision(a, b, true);
  }
}

}  // namespace skewers
