// PhysicsLayers: which of the 32 physics layers collide with which — the layer collision matrix.
//
// A project setting: the engine reads it once per run from the asset "settings/Physics2D"
// (assets/settings/Physics2D.json) through Resources, the first time physics is used. The file
// lists the pairs of layers that do NOT collide; every other pair collides (the default with no
// file). Game code may change the matrix at run time; contacts already touching are filtered
// again at the next step.
//
//   { "gravity": [0, -9.81], "ignoredLayerPairs": [[12, 3], [8, 8]] }
//
// Supports: 32 layers (the GameObject layer numbers 0..31), symmetric pairs, a layer ignoring
// itself, the global gravity as a second setting of the same file. Does not support: layer
// names (layers are numbers everywhere in the engine), per-collider masks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/Math.h"

namespace skewers {

class PhysicsLayers {
 public:
  /// Number of physics layers.
  static constexpr int kLayerCount = 32;

  /// Everything collides.
  PhysicsLayers();

  /// True when colliders on layers `a` and `b` (0..31) touch each other. Layers out of range
  /// collide with nothing.
  bool Collides(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (masks_[static_cast<std::size_t>(a)] >> b) & 1u;
  }
  /// Makes layers `a` and `b` pass through each other (`ignore`) or collide again. Out-of-range
  /// layers log an error and change nothing.
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  /// The 32-bit mask of the layers `layer` collides with.
  std::uint32_t GetLayerCollisionMask(int layer) const;
  /// Grows on every change; worlds compare it to know when to filter their contacts again.
  std::uint32_t version() const { return version_; }

  /// Reads the settings file text. On a fault (not JSON, a layer outside 0..31, a pair that is
  /// not two numbers, a gravity that is not two numbers) logs one error naming `source` and the
  /// fault, and keeps the defaults for what could not be read. `gravity` receives the file's
  /// gravity when it gives one.
  void Load(std::string_view json, const std::string& source, Vector2& gravity);

 private:
  std::array<std::uint32_t, kLayerCount> masks_;
  std::uint32_t version_ = 0;
};

}  // namespace skewers
