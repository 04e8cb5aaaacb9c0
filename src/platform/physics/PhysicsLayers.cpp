/*
 * Keeps the collision matrix as one 32-bit mask per layer, where a set bit b in mask a means the
 * two collide. Changes go through IgnoreLayerCollision, which writes both halves of a pair and
 * raises the version that worlds compare before a step. Load uses the same path for the pairs in
 * the settings file, and handles gravity and pairs separately, so a fault in one leaves the other
 * in force.
 */
#include "platform/physics/PhysicsLayers.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/base/Debug.h"
#include "platform/base/JsonText.h"
#include "platform/physics/Physics2D.h"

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
    // Both rows change so the matrix stays symmetric: for layers 12 and 3, bit 3 of row 12 and bit
    // 12 of row 3. When a equals b, both lines touch the same bit.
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
  nlohmann::json doc;
  JsonText::Fault fault;
  if (!JsonText::Parse(json, doc, fault)) {
    fail(fault.Text() + "; every layer collides with every other and gravity is the default");
    return;
  }
  if (!doc.is_object()) {
    fail("not a JSON object; every layer collides with every other and gravity is the default");
    return;
  }
  if (auto it = doc.find("gravity"); it != doc.end()) {
    // Read into a local, so a list with one good and one bad number leaves the caller's gravity
    // untouched.
    Vector2 g;
    if (it->is_array() && it->size() == 2 && JsonText::ToFloat((*it)[0], g.x) && JsonText::ToFloat((*it)[1], g.y) &&
        std::fabs(g.x) <= Physics2D::kMaxGravity && std::fabs(g.y) <= Physics2D::kMaxGravity)
      gravity = g;
    else
      fail("\"gravity\" is not two numbers within +-" + std::to_string(static_cast<int>(Physics2D::kMaxGravity)) +
           " units/s2; the default gravity is kept");
  }
  auto it = doc.find("ignoredLayerPairs");
  if (it == doc.end()) return;
  if (!it->is_array()) {
    fail("\"ignoredLayerPairs\" is not a list of layer pairs");
    return;
  }
  for (std::size_t i = 0; i < it->size(); ++i) {
    const nlohmann::json& pair = (*it)[i];
    int a = -1, b = -1;
    const bool numbers =
        pair.is_array() && pair.size() == 2 && JsonText::ToInteger(pair[0], a) && JsonText::ToInteger(pair[1], b);
    if (!numbers || a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
      fail("\"ignoredLayerPairs\"[" + std::to_string(i) + "] is not two layers in 0..31; it is skipped");
      // A bad entry costs only itself; the pairs before and after it still apply.
      continue;
    }
    IgnoreLayerCollision(a, b, true);
  }
}

}  // namespace skewers
