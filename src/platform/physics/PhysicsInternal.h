// Internal to the physics files: conversions between engine and Box2D values, and the
// placement stamps that tell when a transform chain moved. Game code never includes it.
#pragma once

#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "platform/base/Math.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace skewers::physics {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

inline b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
inline Vector2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

/// A value that changes whenever the local placement of any object from `go` up to (not
/// including) `stopAt` changes, or the chain itself changes (re-parenting). Transform versions
/// only grow, and each link's identity is mixed in, so a different chain gives a different
/// stamp. With `stopAt` null the chain runs to the root: the stamp of the world placement.
inline std::uint64_t PlacementStamp(const GameObject& go, const GameObject* stopAt = nullptr) {
  std::uint64_t h = 1469598103934665603ull;
  for (const GameObject* g = &go; g && g != stopAt; g = g->parent()) {
    h = (h ^ static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(g))) * 1099511628211ull;
    h = (h ^ g->transform().version()) * 1099511628211ull;
  }
  return h;
}

/// The affine map from world space into the frame of a body at `p` rotated by `angle` radians.
inline Transform::Affine WorldToBody(b2Vec2 p, float angle) {
  const float cs = std::cos(angle), sn = std::sin(angle);
  Transform::Affine inv;
  inv.a = cs;
  inv.b = -sn;
  inv.c = sn;
  inv.d = cs;
  inv.tx = -(inv.a * p.x + inv.c * p.y);
  inv.ty = -(inv.b * p.x + inv.d * p.y);
  return inv;
}

inline bool SameFrame(const Transform::Affine& x, const Transform::Affine& y) {
  constexpr float eps = 1e-5f;
  return std::fabs(x.a - y.a) <= eps && std::fabs(x.b - y.b) <= eps && std::fabs(x.c - y.c) <= eps &&
         std::fabs(x.d - y.d) <= eps && std::fabs(x.tx - y.tx) <= eps && std::fabs(x.ty - y.ty) <= eps;
}

// ---- Refusing what Box2D cannot take ----

/// True when `v` is finite and at most `limit` in magnitude.
inline bool Within(float v, float limit) { return std::isfinite(v) && std::fabs(v) <= limit; }
inline bool Within(Vector2 v, float limit) { return Within(v.x, limit) && Within(v.y, limit); }

/// "'Level/Food'": the object's path from its root, for messages.
std::string ObjectName(const GameObject& go);
/// A number as messages show it: "nan", "inf", "1e+39", "2.5".
std::string NumberText(float v);
std::string NumberText(Vector2 v);
/// Logs at error level "<who>: the <what> <value> of '<object>' is <rule>; <outcome>".
void LogRefused(const char* who, const GameObject& go, const char* what, const std::string& value,
                const std::string& rule, const char* outcome);

/// True when `go` or one of its parents waits for destruction.
inline bool DestroyPendingInChain(const GameObject& go) {
  for (const GameObject* g = &go; g; g = g->parent())
    if (g->IsDestroyPending()) return true;
  return false;
}

}  // namespace skewers::physics
