/*
 * Turns the integer nanoseconds of one bound TimeState into seconds at each call, so no rounded
 * value is stored or summed here. Every accessor goes through gState, which this code neither owns
 * nor frees, and has a fallback for when nothing is bound.
 */
#include "platform/tasks/Time.h"

namespace skewers {
namespace {
constexpr double kNsToS = 1e-9;
TimeState* gState = nullptr;  // main thread only
TimeState* T() { return gState; }
}  // namespace

void Time::Bind(TimeState* state) { gState = state; }
TimeState* Time::state() { return gState; }

float Time::deltaTime() {
  auto* t = T();
  if (!t) return 0;
  // During a fixed step the frame's own delta does not apply; code there gets the step length.
  if (t->inFixedStep) return fixedDeltaTime();
  return static_cast<float>(t->deltaNs * kNsToS);
}
float Time::unscaledDeltaTime() { auto* t = T(); return t ? static_cast<float>(t->unscaledDeltaNs * kNsToS) : 0; }
double Time::time() { auto* t = T(); return t ? t->timeNs * kNsToS : 0; }
double Time::unscaledTime() { auto* t = T(); return t ? t->unscaledTimeNs * kNsToS : 0; }
std::int64_t Time::timeNs() { auto* t = T(); return t ? t->timeNs : 0; }
float Time::fixedDeltaTime() {
  auto* t = T();
  return t ? static_cast<float>(t->fixedStepNs * kNsToS) : 0.02f;
}
std::int64_t Time::frameCount() { auto* t = T(); return t ? t->frameCount : 0; }
double Time::realtimeSinceStartup() {
  auto* t = T();
  return t && t->clock ? t->clock->Now() * kNsToS : 0;
}
float Time::timeScale() { auto* t = T(); return t ? t->timeScale : 1; }
void Time::SetTimeScale(float scale) {
  // Negative scales are stored as 0: -0.5 becomes 0, which keeps the stored scale from running
  // time backwards.
  if (auto* t = T()) t->timeScale = scale < 0 ? 0 : scale;
}
bool Time::inFixedTimeStep() { auto* t = T(); return t && t->inFixedStep; }

int Application::targetFrameRate() { auto* t = T(); return t ? t->targetFrameRate : -1; }
void Application::SetTargetFrameRate(int fps) {
  if (auto* t = T()) t->targetFrameRate = fps;
}
bool Application::isPlaying() { return T() != nullptr; }

}  // namespace skewers
