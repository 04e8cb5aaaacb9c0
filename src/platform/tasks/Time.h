// The Time facade: frame time, fixed step, frame count, real time since start-up and the
// global time scale of the running engine. Values are those of the current frame; they read
// as zero when no engine runs.
//
// The frame loop owns a TimeState, writes it every frame and binds it here while it is the
// running loop; the facade and the task library only read it.
#pragma once

#include <cstdint>

#include "platform/tasks/Clock.h"

namespace skewers {

/// The times of one frame loop. Integer nanoseconds, so sums of frame times never drift.
struct TimeState {
  std::int64_t frameCount = 0;
  std::int64_t lastClockNs = 0;
  std::int64_t unscaledDeltaNs = 0;
  std::int64_t deltaNs = 0;
  std::int64_t timeNs = 0;
  std::int64_t unscaledTimeNs = 0;
  std::int64_t fixedAccumulatorNs = 0;
  std::int64_t fixedStepNs = 20'000'000;  ///< the physics step: 0.02 s
  float timeScale = 1;
  bool inFixedStep = false;
  int targetFrameRate = -1;
  const Clock* clock = nullptr;  ///< the loop's clock; realtimeSinceStartup reads it
};

class Time {
 public:
  /// Makes `state` the one the facade reads (null: no loop runs). The frame loop calls it when
  /// it becomes the running one and when it ends; the state must outlive its binding.
  static void Bind(TimeState* state);
  /// The bound state, or null.
  static TimeState* state();

  /// Seconds the current frame advanced game time (unscaled delta times the time scale).
  static float deltaTime();
  static float unscaledDeltaTime();
  /// Game time at the start of this frame, in seconds (scaled).
  static double time();
  static double unscaledTime();
  /// Game time in nanoseconds (scaled); the clock that delays in milliseconds run on.
  static std::int64_t timeNs();
  /// The physics step: 0.02 s.
  static float fixedDeltaTime();
  /// Frames begun since the engine started; the first frame is 1.
  static std::int64_t frameCount();
  /// Seconds since the engine started on its clock (wall time in play, virtual in tests).
  static double realtimeSinceStartup();
  /// The engine's global time scale (1 by default). The game never changes it.
  static float timeScale();
  static void SetTimeScale(float scale);
  /// True while FixedUpdate hooks and physics steps run.
  static bool inFixedTimeStep();
};

/// Application-level settings the game sets.
class Application {
 public:
  static int targetFrameRate();
  /// Frames per second the real-time loop paces itself to; -1 for as fast as vsync allows.
  static void SetTargetFrameRate(int fps);
  static bool isPlaying();
};

}  // namespace skewers
