/*
 * Splits each frame's wall-clock time among sections by keeping one section open and one time
 * mark. Every change of section charges the time since the mark to the section being left, then
 * moves the mark. Begin resets this shared state and End stores the finished frame.
 */
#include "platform/base/FrameProfile.h"

#include <time.h>

namespace skewers {
namespace {

std::int64_t Now(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

struct State {
  std::vector<FrameTimes> frames;
  FrameTimes open;
  FrameSection section = FrameSection::Logic;
  std::int64_t markNs = 0;       // when the open section last took over
  std::int64_t frameStartNs = 0;
  std::int64_t cpuStartNs = 0;
};

State& S() {
  static State state;
  return state;
}

/// Charges the time since the last mark to the open section and moves the mark to now.
void Charge(State& s) {
  const std::int64_t now = Now(CLOCK_MONOTONIC);
  s.open.sectionNs[static_cast<int>(s.section)] += now - s.markNs;
  s.markNs = now;
}

}  // namespace

void FrameProfile::Clear() { S().frames.clear(); }

const std::vector<FrameTimes>& FrameProfile::frames() { return S().frames; }

void FrameProfile::Begin() {
  State& s = S();
  s.open = {};
  s.section = FrameSection::Logic;
  s.cpuStartNs = Now(CLOCK_PROCESS_CPUTIME_ID);
  // One reading serves both, so the sections' times add up exactly to wallNs.
  s.frameStartNs = s.markNs = Now(CLOCK_MONOTONIC);
  inFrame_ = true;
}

void FrameProfile::End() {
  State& s = S();
  Charge(s);
  // Charge has just moved the mark to now, so it doubles as the frame's end.
  s.open.wallNs = s.markNs - s.frameStartNs;
  s.open.cpuNs = Now(CLOCK_PROCESS_CPUTIME_ID) - s.cpuStartNs;
  s.frames.push_back(s.open);
  inFrame_ = false;
}

void FrameProfile::NoteDrawing(std::int64_t pixels, bool whole) {
  if (!inFrame_) return;
  State& s = S();
  // A second call in the same frame replaces the first one's values.
  s.open.drawnPixels = pixels;
  s.open.drawnWhole = whole;
}

void FrameProfile::NoteInPlay() {
  if (inFrame_) S().open.inPlay = true;
}

// ProfileScope calls this only inside a frame and hands the result back to Leave. Logic for 3 ms,
// a Physics scope of 2 ms, then 1 ms more gives Logic 4 and Physics 2.
FrameSection FrameProfile::Enter(FrameSection section) {
  State& s = S();
  Charge(s);
  const FrameSection previous = s.section;
  s.section = section;
  return previous;
}

void FrameProfile::Leave(FrameSection previous) {
  State& s = S();
  if (!inFrame_) return;  // the frame closed inside the scope
  Charge(s);
  s.section = previous;
}

}  // namespace skewers
