/*
 * Checks the path from a haptic request to a controller's motors. RumbleOf turns a kind from 0 to
 * 6 into two motor strengths and a duration, and Play records the request with its frame, its
 * pulse and whether a controller received it. Requests that cannot be played are still recorded,
 * which lets most of these tests run without a controller. The last test attaches a virtual one
 * through SDL and compares what its motors receive with RumbleOf.
 */
#include "platform/system/Haptics.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "support/Harness.h"

namespace skewers::testing {
namespace {

TEST(HapticsRumble, EachKindHasItsOwnPulseAndImpactsGrowWithWeight) {
  // A set drops duplicates, so it reaches seven entries only if no two kinds share the same
  // strengths and duration.
  std::set<std::tuple<int, int, unsigned>> seen;
  for (int kind = 0; kind < 7; ++kind) {
    const Rumble r = Haptics::RumbleOf(kind);
    EXPECT_GT(r.durationMs, 0u) << kind;
    EXPECT_GT(static_cast<int>(r.lowFrequency) + r.highFrequency, 0) << kind;
    seen.insert({r.lowFrequency, r.highFrequency, r.durationMs});
  }
  EXPECT_EQ(seen.size(), 7u);
  // Low-frequency strength must rise at each step from 4 to 6, while duration is compared only
  // between the lightest and the heaviest.
  const Rumble light = Haptics::RumbleOf(4), medium = Haptics::RumbleOf(5), heavy = Haptics::RumbleOf(6);
  EXPECT_LT(light.lowFrequency, medium.lowFrequency);
  EXPECT_LT(medium.lowFrequency, heavy.lowFrequency);
  EXPECT_LT(light.durationMs, heavy.durationMs);
  // The values just outside the range on either side give a pulse of no length.
  EXPECT_EQ(Haptics::RumbleOf(7).durationMs, 0u);
  EXPECT_EQ(Haptics::RumbleOf(-1).durationMs, 0u);
}

class HapticsTest : public EngineTest {};

TEST_F(HapticsTest, EveryRequestIsRecordedWithItsFrameAndPulse) {
  RunFrames(4);
  Haptics::Play(1);
  RunFrames(1);
  Haptics::Play(9);
  ASSERT_EQ(Haptics::Requests().size(), 2u);
  EXPECT_EQ(Haptics::Requests()[0].kind, 1);
  EXPECT_EQ(Haptics::Requests()[0].frame, 4);
  EXPECT_EQ(Haptics::Requests()[0].rumble.durationMs, Haptics::RumbleOf(1).durationMs);
  EXPECT_EQ(Haptics::Requests()[1].kind, 9);
  EXPECT_FALSE(Haptics::Requests()[1].delivered) << "an unknown kind plays nothing";
}

TEST_F(HapticsTest, RecordKeepsTheNewestAndStartsAfreshEachRun) {
  // Three requests more than the record holds push out the three oldest. The kind follows the
  // index, so it shows which request is now at the front.
  for (std::size_t i = 0; i < Haptics::kMaxRecorded + 3; ++i) Haptics::Play(static_cast<int>(i % 7));
  ASSERT_EQ(Haptics::Requests().size(), Haptics::kMaxRecorded);
  EXPECT_EQ(Haptics::Requests().front().kind, 3);  // requests 0, 1, 2 went
  Restart({});
  EXPECT_TRUE(Haptics::Requests().empty());
}

// SDL's virtual joystick stands in for a connected controller: its rumble callback receives
// what a real controller's motors would.
TEST_F(HapticsTest, ConnectedControllerRumblesWithTheKindsPulse) {
  Haptics::Play(0);  // opens the game-controller subsystem
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) GTEST_SKIP() << "SDL has no game-controller support here";
  struct Motors {
    std::vector<std::pair<int, int>> calls;
  } motors;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = 6;
  desc.nbuttons = 15;
  desc.name = "Skewers test pad";
  desc.userdata = &motors;
  // SDL takes a plain function pointer, so the lambda can capture nothing and reaches the motors
  // through userdata.
  desc.Rumble = [](void* user, Uint16 low, Uint16 high) -> int {
    static_cast<Motors*>(user)->calls.emplace_back(low, high);
    return 0;
  };
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) GTEST_SKIP() << "SDL cannot attach a virtual joystick: " << SDL_GetError();
  Haptics::Play(6);
  Haptics::Play(4);
  SDL_JoystickDetachVirtual(index);
  // SDL may call the callback again with zero strengths to stop the motors, so only the first two
  // calls are compared exactly.
  ASSERT_GE(motors.calls.size(), 2u);
  EXPECT_EQ(motors.calls[0], std::make_pair(int{Haptics::RumbleOf(6).lowFrequency}, int{Haptics::RumbleOf(6).highFrequency}));
  EXPECT_EQ(motors.calls[1], std::make_pair(int{Haptics::RumbleOf(4).lowFrequency}, int{Haptics::RumbleOf(4).highFrequency}));
  ASSERT_EQ(Haptics::Requests().size(), 3u);
  EXPECT_FALSE(Haptics::Requests()[0].delivered) << "no controller yet";
  EXPECT_TRUE(Haptics::Requests()[1].delivered);
  Haptics::Play(6);
  EXPECT_FALSE(Haptics::Requests().back().delivered) << "the controller is gone";
}

}  // namespace
}  // namespace skewers::testing
