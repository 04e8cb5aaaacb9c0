// FpsMgr: the frame-rate monitor.
//
// Once a second, for the whole run, it counts the frames rendered over the real time that
// passed and keeps the sample (at most 601, the newest). The haptics manager asks it for the
// mean of the last five samples to hold back vibrations on a slow device; every sixth sample
// that mean is published on the event bus (typed FpsAverage, no extra key, global target).
// When the application quits after more than 30 samples the run's mean is stored under the
// integer key "Fps" of the key-value store.
//
// A component manager (ninth at start-up), at update priority -10. With logging switched off
// (Log::useLog false) its object is deactivated at creation; its measuring loop keeps running.
#pragma once

#include <cstdint>
#include <list>

#include "core/MonoSingleton.h"
#include "platform/tasks/Task.h"

namespace skewers {

class FpsMgr final : public MonoSingleton<FpsMgr> {
  SKEWERS_TYPE(FpsMgr, MonoSingleton<FpsMgr>, "Quil.FpsMgr")

 public:
  /// The published payload: the monitor and the mean of its last five samples.
  struct FpsAverage {
    SKEWERS_TYPE(FpsAverage, void, "Quil.FpsMgr+FpsAverage")

   public:
    Ref<FpsMgr> mgr;
    std::int32_t fps = 0;

    FpsAverage() = default;
    FpsAverage(Ref<FpsMgr> mgr_, std::int32_t fps_) : mgr(mgr_), fps(fps_) {}
    virtual ~FpsAverage() = default;
    FpsAverage(const FpsAverage&) = default;
    FpsAverage& operator=(const FpsAverage&) = default;
  };

  /// The latest sample: frames per second over the last interval, rounded down.
  std::int32_t fps = 0;
  /// The samples, oldest first; at most 601.
  std::list<std::int32_t> fpsList;

  int UpdatePriority() const override { return -10; }

  /// Starts the measuring loop; deactivates the object when logging is off.
  void Awake() override;
  /// Stores the run's mean as "Fps" and flushes the store, after more than 30 samples.
  void OnApplicationQuit() override;

  /// Mean of the newest `count` samples, rounded down; `defaultV` while the list holds
  /// `count` samples or fewer (and for a `count` below 1).
  std::int32_t lastFps(std::int32_t count, std::int32_t defaultV) const;
  /// Mean of every sample kept, rounded down; -1 while the list holds 30 samples or fewer.
  std::int32_t averageFpsSinceStart() const;
  /// The measuring loop: one sample per 1000 ms of frame time, until the manager goes.
  Task<> UpdateCounter();

  /// Length of the last interval in seconds of real time, and the frames rendered in it.
  float timeDelta = 0;
  float frameDelta = 0;

 private:
  std::int32_t setFPsCounter = 0;
};

}  // namespace skewers
