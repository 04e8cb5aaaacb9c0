// Particle systems on the virtual clock: emission by rate and bursts, lifetime, speed along
// the cone, colour over life, local against world space, play and stop, and runs that repeat
// exactly from the same seed.
#include <gtest/gtest.h>

#include <cmath>

#include "RenderTestSupport.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Template.h"

namespace skewers::testing {
namespace {

// Runs particle systems frame by frame on simulated time and checks them by count, by position and
// by pixel. AddSystem gives a system that is already playing but has nothing to emit; a test sets
// a rate or bursts and then advances time with RunFrames, or with RunFor, which takes
// milliseconds. The expected counts and distances follow from a frame of 1/60 s.
class RenderParticleTest : public RenderTest {
 protected:
  /// A system that emits nothing until told, straight up (no spread).
  ParticleSystem& AddSystem() {
    GameObject& go = GameObject::Create("fx");
    auto& ps = go.AddComponent<ParticleSystem>();
    ps.emissionRate = 0;
    ps.spreadAngle = 0;
    ps.startSpeed = 1;
    ps.startLifetime = 1;
    ps.startSize = 0.2f;
    return ps;
  }
};

TEST_F(RenderParticleTest, TheRateEmitsParticlesPerSecondOfFrameTime) {
  ParticleSystem& ps = AddSystem();
  ps.emissionRate = 30;
  // Nothing dies within the second, so the count is the number emitted. Each frame adds half a
  // particle, hence the tolerance of one.
  ps.startLifetime = 100;
  RunFor(1000);  // 60 frames of 1/60 s
  EXPECT_NEAR(ps.particleCount(), 30, 1);
  EXPECT_TRUE(ps.isPlaying());
}

TEST_F(RenderParticleTest, BurstsFireOncePerCycleAndAgainWhenLooping) {
  ParticleSystem& ps = AddSystem();
  ps.startLifetime = 100;
  ps.duration = 1;
  ps.bursts = {{0, 5}, {0.5f, 3}};
  RunFrames(1);
  EXPECT_EQ(ps.particleCount(), 5) << "the burst at 0 fires in the first frame";
  RunFor(500);
  EXPECT_EQ(ps.particleCount(), 8);
  // The clock now stands near 1.12 s: the second cycle's burst at 0 has added 5, and its burst at
  // 0.5 is not due until 1.5 s.
  RunFor(600);  // past the end of the first cycle: the next cycle's burst at 0
  EXPECT_EQ(ps.particleCount(), 13);

  // Clear drops the 13 living particles, so the 8 counted below are 5 + 3 from the new run alone.
  // Three seconds would hold three cycles if it still looped.
  ps.Clear();
  ps.looping = false;
  ps.Play();
  RunFor(3000);
  EXPECT_EQ(ps.particleCount(), 8) << "one cycle only";
  EXPECT_FALSE(ps.isPlaying()) << "emission ends with the cycle";
}

TEST_F(RenderParticleTest, ParticlesMoveAtTheirSpeedAndDieAtTheEndOfTheirLifetime) {
  ParticleSystem& ps = AddSystem();
  ps.startSpeed = 2;
  ps.startLifetime = 0.5f;
  ps.bursts = {{0, 1}};
  ps.looping = false;
  RunFrames(1);
  ASSERT_EQ(ps.particleCount(), 1);
  RunFrames(15);  // a quarter second
  ASSERT_EQ(ps.particleCount(), 1);
  // 15 frames * 1/60 s * 2 units = 0.5. The frame that fires the burst does not move its particle,
  // or it would be at 0.533.
  EXPECT_NEAR(ps.particles()[0].position.y, 0.5f, 1e-3f) << "2 units a second, straight up";
  EXPECT_NEAR(ps.particles()[0].position.x, 0, 1e-5f);
  RunFrames(15);
  EXPECT_EQ(ps.particleCount(), 0) << "gone after half a second";
}

TEST_F(RenderParticleTest, StopEndsEmissionButLetsTheLivingFinish) {
  ParticleSystem& ps = AddSystem();
  ps.emissionRate = 60;
  RunFor(200);
  const int alive = ps.particleCount();
  ASSERT_GT(alive, 0);
  ps.Stop();
  EXPECT_FALSE(ps.isPlaying());
  RunFrames(1);
  EXPECT_LE(ps.particleCount(), alive);
  EXPECT_GT(ps.particleCount(), 0);
  // Longer than the one-second lifetime, so even a particle emitted just before Stop is gone.
  RunFor(1100);
  EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(RenderParticleTest, TheSameSeedRepeatsARunExactlyAndAnotherSeedDoesNot) {
  // Each run has a system of its own, seeded before its first frame. The x values are copied out
  // because the particles go when the object is destroyed.
  auto run = [&](std::int64_t seed) {
    ParticleSystem& ps = AddSystem();
    ps.spreadAngle = 60;
    ps.emissionRate = 50;
    ps.randomSeed = seed;
    ps.Play();
    RunFor(500);
    std::vector<float> xs;
    for (const auto& p : ps.particles()) xs.push_back(p.position.x);
    Object::DestroyImmediate(&ps.gameObject());
    return xs;
  };
  const auto a = run(7), b = run(7), c = run(8);
  // Two empty runs would be equal too, and would prove nothing about the seed.
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // The oldest particle has gone 0.5 s * 1 unit/s, and the spread allows 60 degrees to either side
  // of straight up, so x stays within 0.5 * 0.866 = 0.433.
  for (float x : a) EXPECT_LE(std::fabs(x), 0.5f * std::sin(60 * 3.14159265f / 180) + 1e-4f) << "inside the cone";
}

TEST_F(RenderParticleTest, LocalParticlesFollowTheObjectWorldParticlesStayBehind) {
  for (auto space : {ParticleSystemSimulationSpace::Local, ParticleSystemSimulationSpace::World}) {
    ParticleSystem& ps = AddSystem();
    ps.startSpeed = 0;
    ps.startLifetime = 100;
    ps.simulationSpace = space;
    ps.bursts = {{0, 1}};
    ps.looping = false;
    RunFrames(1);
    ps.transform().SetPosition({0.8f, 0, 0});
    RunFrames(1);
    const bool local = space == ParticleSystemSimulationSpace::Local;
    EXPECT_TRUE(At({0.8f, 0, 0}).Near(local ? kWhite : kBlack)) << (local ? "local" : "world");
    EXPECT_TRUE(At({0, 0, 0}).Near(local ? kBlack : kWhite)) << (local ? "local" : "world");
    // The local particle sits at x 0.8, where the world pass expects black, so it must be gone
    // before that pass draws.
    Object::DestroyImmediate(&ps.gameObject());
  }
}

TEST_F(RenderParticleTest, ColourOverLifetimeTintsTheStartColour) {
  ParticleSystem& ps = AddSystem();
  ps.startSpeed = 0;
  ps.startLifetime = 1;
  ps.startColor = {1, 1, 0, 1};
  ps.colorOverLifetime = {{0, {1, 0, 0, 1}}, {1, {0, 1, 0, 1}}};
  ps.bursts = {{0, 1}};
  ps.looping = false;
  EXPECT_EQ(ps.ColorAt(0.25f), (Color{0.75f, 0.25f, 0, 1}));
  RunFrames(1);
  EXPECT_TRUE(At({0, 0, 0}).Near(kRed, 8)) << "young: red times yellow " << At({0, 0, 0});
  RunFor(900);
  // At about 0.9 of its life the particle has green near 230 and red near 25.
  EXPECT_TRUE(At({0, 0, 0}).g > 200 && At({0, 0, 0}).r < 50) << "old: green " << At({0, 0, 0});
}

TEST_F(RenderParticleTest, ATemplateSystemPlaysOnAwakeWithItsBursts) {
  auto t = Template::Parse(R"({"name": "Confetti", "components": [{"type": "ParticleSystem", "fields": {
      "emissionRate": 0, "bursts": [{"time": 0, "count": 12}], "looping": false, "randomSeed": 3,
      "simulationSpace": 1, "startColor": "#FF00FF"}}]})",
                           "Confetti.json");
  ASSERT_TRUE(t);
  GameObject* fx = Instantiate(*t);
  ASSERT_TRUE(fx);
  auto* ps = fx->GetComponent<ParticleSystem>();
  EXPECT_TRUE(ps->isPlaying());
  RunFrames(1);
  EXPECT_EQ(ps->particleCount(), 12);
  EXPECT_EQ(ps->simulationSpace, ParticleSystemSimulationSpace::World);
}

}  // namespace
}  // namespace skewers::testing
