/*
 * Simulates square particles on the frame clock and draws them. Update ages and moves the live
 * ones, drops the expired, then works out how many births the elapsed slice of the cycle owes,
 * from the steady rate and from bursts, and has Emit create them; Draw turns each survivor into
 * one quad tinted through ColorAt. Play resets the cycle time, the fractional carry and the random
 * state together, and nothing is emitted before it runs. Positions are kept in the simulation
 * space, so Emit and Draw must agree on which of them applies the object's transform.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/render/RenderContext.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Transform.h"
#include "platform/tasks/Time.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(ParticleSystem);

void ParticleBurst::Reflect(Reflector& r) {
  r.Field("time", time);
  r.Field("count", count);
}

void GradientKey::Reflect(Reflector& r) {
  r.Field("time", time);
  r.Field("color", color);
}

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180;

Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

void ParticleSystem::Play() {
  playing_ = true;
  time_ = 0;
  emitCarry_ = 0;
  // splitmix64 state: the same seed gives the same run.
  rng_ = static_cast<std::uint64_t>(randomSeed);
}

void ParticleSystem::Stop() { playing_ = false; }
void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play();
}

// Dividing the top 24 bits by 2^24 gives a value from 0 up to, but not including, 1; a float holds
// 24 bits exactly, so no result rounds up to 1.
float ParticleSystem::Random01() {
  std::uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

Color ParticleSystem::ColorAt(float t) const {
  Color g;
  if (!colorOverLifetime.empty()) {
    const auto& k = colorOverLifetime;
    if (t <= k.front().time) {
      g = k.front().color;
    } else if (t >= k.back().time) {
      g = k.back().color;
    } else {
      // The search relies on keys in ascending time. With keys at 0.2 and 0.6, t = 0.3 mixes a
      // quarter of the second colour into the first.
      for (std::size_t i = 1; i < k.size(); ++i)
        if (t <= k[i].time) {
          const float span = k[i].time - k[i - 1].time;
          g = Mix(k[i - 1].color, k[i].color, span > 0 ? (t - k[i - 1].time) / span : 1);
          break;
        }
    }
  }
  return Times(startColor, g);
}

void ParticleSystem::Emit(int count) {
  const bool world = simulationSpace == ParticleSystemSimulationSpace::World;
  // World particles skip the object's matrix in Draw, so its rotation and position are applied
  // here, once, at birth. Local ones start at zero and get both from the matrix.
  const float baseAngle = world ? transform().rotation() : 0;
  const Vector3 origin = world ? transform().position() : Vector3{};
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    const float angle = (baseAngle + (Random01() * 2 - 1) * spreadAngle) * kDegToRad;
    Particle p;
    p.position = origin;
    // Local up (0, 1) turned by `angle`.
    p.velocity = Vector2{-std::sin(angle), std::cos(angle)} * startSpeed;
    // A lifetime above zero keeps age / lifetime in Draw a valid division.
    p.lifetime = std::max(startLifetime, 1e-4f);
    p.size = startSize;
    p.rotation = startRotation;
    particles_.push_back(p);
  }
}

void ParticleSystem::Update() {
  const float dt = Time::deltaTime();
  // Age and move the living first, so particles born this frame start at the origin.
  for (Particle& p : particles_) {
    p.age += dt;
    p.position += Vector3(p.velocity * dt);
  }
  // Removing the expired before emitting frees their places under maxParticles for this frame's
  // births.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_) return;

  const float length = std::max(duration, 1e-3f);
  float from = time_;
  float to = time_ + dt;
  auto burstsIn = [&](float a, float b) {  // the bursts of the cycle window [a, b)
    for (const ParticleBurst& burst : bursts)
      if (burst.time >= a && burst.time < b) Emit(burst.count);
  };
  const bool ends = !looping && to >= length;
  const float emitted = ends ? length - from : dt;
  // The carry keeps fractions of a particle between frames: at 10 a second and 0.016 s frames each
  // adds 0.16, so the seventh reaches 1.12, emits one and keeps 0.12.
  emitCarry_ += static_cast<double>(std::max(emissionRate, 0.0f)) * std::max(emitted, 0.0f);
  const int due = static_cast<int>(emitCarry_);
  emitCarry_ -= due;
  Emit(due);
  // Each wrap fires the bursts left in the old cycle. With length 5, time 4.9 and dt 0.3, the
  // windows are [4.9, 5) and then [0, 0.2), so no burst is missed or fired twice.
  while (to >= length && looping) {
    burstsIn(from, length);
    from = 0;
    to -= length;
  }
  burstsIn(from, std::min(to, length));
  if (ends) {
    playing_ = false;
    time_ = length;
  } else {
    time_ = to;
  }
}

void ParticleSystem::Draw(RenderContext& context) {
  if (particles_.empty()) return;
  if (spritePath != loadedPath_) {
    // Recorded before loading, so a path that yields no sprite is not tried again every frame.
    loadedPath_ = spritePath;
    sprite_ = spritePath.empty() ? nullptr : Resources::Load<Sprite>(spritePath);
  }
  SDL_Texture* texture = sprite_ ? context.TextureFor(*sprite_, context.pixelsPerUnit() * startSize) : nullptr;
  const bool local = simulationSpace == ParticleSystemSimulationSpace::Local;
  const Transform::Affine m = transform().WorldMatrix();
  for (const Particle& p : particles_) {
    const Color c = ColorAt(p.age / p.lifetime);
    const float h = p.size * 0.5f;
    const float cs = std::cos(p.rotation * kDegToRad), sn = std::sin(p.rotation * kDegToRad);
    auto corner = [&](float x, float y, float u, float v) {
      Vector3 q{p.position.x + cs * x - sn * y, p.position.y + sn * x + cs * y, p.position.z};
      return WorldVertex{local ? m.Apply(q) : q, {u, v}, c};
    };
    context.DrawQuad(texture, corner(-h, -h, 0, 1), corner(h, -h, 1, 1), corner(h, h, 1, 0), corner(-h, h, 0, 0));
  }
}

void ParticleSystem::Reflect(Reflector& r) {
  Renderer::Reflect(r);
  r.Field("duration", duration);
  r.Field("looping", looping);
  r.Field("playOnAwake", playOnAwake);
  r.Field("startLifetime", startLifetime);
  r.Field("startSpeed", startSpeed);
  r.Field("startSize", startSize);
  r.Field("startRotation", startRotation);
  r.Field("startColor", startColor);
  r.Field("colorOverLifetime", colorOverLifetime);
  r.Field("emissionRate", emissionRate);
  r.Field("bursts", bursts);
  r.Field("spreadAngle", spreadAngle);
  r.Field("maxParticles", maxParticles);
  r.Field("simulationSpace", simulationSpace);
  r.Field("randomSeed", randomSeed);
  r.Asset("sprite", spritePath, "Sprite");
}

}  // namespace skewers
