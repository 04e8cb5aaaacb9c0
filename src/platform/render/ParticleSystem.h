// ParticleSystem: emits, moves and draws small square particles (a sprite, or plain colour).
//
// While playing, the system emits `emissionRate` particles a second plus each burst's count
// when the cycle's time passes the burst's time; a cycle lasts `duration` seconds and repeats
// when `looping`, else emission ends after one cycle. Each particle leaves the system's
// origin along its local up axis, turned by a random angle within ±spreadAngle degrees, at
// startSpeed units a second, lives startLifetime seconds and is startSize units wide, turned by
// startRotation degrees; its colour is startColor times the colour-over-lifetime gradient.
//
// Simulation runs in Update on the frame clock (Time::deltaTime), and every random choice
// comes from a generator seeded with randomSeed each time Play starts a run, so a run on the
// virtual clock repeats exactly. In Local space particles move with the object; in World space
// they stay where they were emitted when the object moves.
//
// Supports: the fields above, Play/Stop/Clear, isPlaying, particle count, a cap on live
// particles, playOnAwake (plays each time it is enabled). Does not support: gravity, shapes
// other than a cone from a point, sub-emitters, collisions, size or speed over lifetime.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Math.h"
#include "platform/render/Renderer.h"

namespace skewers {

class Sprite;

/// Where particles live once emitted.
enum class ParticleSystemSimulationSpace : std::int32_t { Local = 0, World = 1 };

/// `count` particles emitted when the cycle's time reaches `time` seconds.
struct ParticleBurst {
  float time = 0;
  std::int32_t count = 10;
  void Reflect(Reflector& r);
};

/// One key of a colour gradient: `color` at `time` (0 = birth, 1 = death).
struct GradientKey {
  float time = 0;
  Color color;
  void Reflect(Reflector& r);
};

class ParticleSystem final : public Renderer {
  SKEWERS_TYPE(ParticleSystem, Renderer, "Skewers.ParticleSystem")

 public:
  /// One live particle. Position is in the simulation space.
  struct Particle {
    Vector3 position;
    Vector2 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
    float rotation = 0;
  };

  /// Starts (or restarts) a run: cycle time 0, random generator reseeded. Live particles stay.
  void Play();
  /// Ends emission; live particles go on to the end of their lives.
  void Stop();
  /// Removes every live particle.
  void Clear();
  /// True while emitting.
  bool isPlaying() const { return playing_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  /// Seconds into the current cycle.
  float time() const { return time_; }
  /// The gradient's colour at `t` (0..1 of a life), times startColor.
  Color ColorAt(float t) const;

  // Settings (see the header comment); seconds, world units, degrees.
  float duration = 5;
  bool looping = true;
  bool playOnAwake = true;
  float startLifetime = 5;
  float startSpeed = 5;
  float startSize = 1;
  float startRotation = 0;
  Color startColor;
  std::vector<GradientKey> colorOverLifetime;
  float emissionRate = 10;
  std::vector<ParticleBurst> bursts;
  float spreadAngle = 25;
  std::int32_t maxParticles = 1000;
  ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
  std::int64_t randomSeed = 1;
  /// The sprite each particle shows; empty for a plain square.
  std::string spritePath;

  void OnEnable() override;
  void Update() override;
  void Draw(RenderContext& context) override;
  void Reflect(Reflector& r) override;

 private:
  void Emit(int count);
  float Random01();

  bool playing_ = false;
  float time_ = 0;
  double emitCarry_ = 0;
  std::uint64_t rng_ = 0;
  std::vector<Particle> particles_;
  std::string loadedPath_;
  std::shared_ptr<Sprite> sprite_;
};

}  // namespace skewers
