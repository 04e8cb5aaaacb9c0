/*
 * Samples the frame rate in an endless loop started by Awake and serves means from the stored
 * samples. UpdateCounter adds to fpsList; lastFps reads its newest end and averageFpsSinceStart
 * the whole list, and both return a fallback while it is too short.
 */
#include "services/FpsMgr.h"

#include <cmath>

#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "data/Log.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/tasks/Time.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(FpsMgr);

namespace {
constexpr std::size_t kMaxSamples = 601;   // about ten minutes of samples
constexpr std::size_t kMinForAverage = 30;  // a run's mean needs more than this many
constexpr std::int32_t kPublishEvery = 6;
constexpr std::int32_t kRecentCount = 5;
}  // namespace

void FpsMgr::Awake() {
  MonoSingleton<FpsMgr>::Awake();
  fpsList.clear();
  UpdateCounter();
  if (!Log::useLog.load()) gameObject().SetActive(false);
}

Task<> FpsMgr::UpdateCounter() {
  for (;;) {
    const std::int64_t startFrame = Time::frameCount();
    const double startTime = Time::realtimeSinceStartup();
    co_await Delay(1000);
    timeDelta = static_cast<float>(Time::realtimeSinceStartup() - startTime);
    frameDelta = static_cast<float>(Time::frameCount() - startFrame);
    // 57 frames in 1.02 s give 55; dividing by the measured time, not the nominal second, allows
    // for a late wake-up.
    fps = timeDelta > 0 ? static_cast<std::int32_t>(std::floor(frameDelta / timeDelta)) : 0;
    if (fpsList.size() >= kMaxSamples) fpsList.pop_front();
    fpsList.push_back(fps);
    if (++setFPsCounter >= kPublishEvery) {
      setFPsCounter = 0;
      // The first publication comes at sample six, just when lastFps has the more than five
      // samples it needs; the fallback -1 and a mean of 0 are not published.
      const std::int32_t recent = lastFps(kRecentCount, -1);
      DelegateMgr* bus = nullptr;
      if (recent > 0 && Game::GetMgr(bus)) bus->Fire(FpsAverage{this, recent});
    }
  }
}

std::int32_t FpsMgr::lastFps(std::int32_t count, std::int32_t defaultV) const {
  if (count < 1 || static_cast<std::size_t>(count) >= fpsList.size()) return defaultV;
  std::int64_t sum = 0;
  auto it = fpsList.rbegin();
  for (std::int32_t i = 0; i < count; ++i, ++it) sum += *it;
  // Samples 60, 58, 59, 57 and 60 sum to 294 and give 58.
  return static_cast<std::int32_t>(std::floor(static_cast<double>(sum) / count));
}

std::int32_t FpsMgr::averageFpsSinceStart() const {
  if (fpsList.size() <= kMinForAverage) return -1;
  std::int64_t sum = 0;
  for (std::int32_t s : fpsList) sum += s;
  return static_cast<std::int32_t>(std::floor(static_cast<double>(sum) / static_cast<double>(fpsList.size())));
}

void FpsMgr::OnApplicationQuit() {
  // The limit matches the one in averageFpsSinceStart, so its -1 is never stored and an earlier
  // value stays.
  if (fpsList.size() <= kMinForAverage) return;
  KeyValueStore& store = KeyValueStore::Default();
  store.SetInt("Fps", averageFpsSinceStart());
  fpsList.clear();
  store.Flush();
}

}  // namespace skewers
