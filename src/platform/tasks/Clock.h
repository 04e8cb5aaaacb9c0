// Clocks the frame loop reads. Play uses real time; tests and headless runs advance a virtual
// clock by a fixed frame time, so "wait 2000 ms" costs no wall time and every run repeats.
// Times are integer nanoseconds so that sums of frame times never drift.
#pragma once

#include <chrono>
#include <cstdint>

namespace skewers {

class Clock {
 public:
  virtual ~Clock() = default;
  /// Called once at the start of every frame, before Now is read for it.
  virtual void BeginFrame() {}
  /// Nanoseconds since the clock was made.
  virtual std::int64_t Now() const = 0;
  /// True when time advances only by frames (no pacing, no wall time).
  virtual bool IsVirtual() const = 0;
};

/// Advances by exactly `frameNs` at every frame.
class VirtualClock final : public Clock {
 public:
  /// 60 frames per second: 16,666,667 ns a frame, so 120 frames make 2000 ms.
  static constexpr std::int64_t kDefaultFrameNs = 16'666'667;

  explicit VirtualClock(std::int64_t frameNs = kDefaultFrameNs) : frameNs_(frameNs) {}
  void BeginFrame() override { now_ += frameNs_; }
  std::int64_t Now() const override { return now_; }
  bool IsVirtual() const override { return true; }
  std::int64_t frameNs() const { return frameNs_; }
  void SetFrameNs(std::int64_t ns) { frameNs_ = ns; }

 private:
  std::int64_t frameNs_;
  std::int64_t now_ = 0;
};

/// Reads the monotonic wall clock.
class RealClock final : public Clock {
 public:
  RealClock() : start_(std::chrono::steady_clock::now()) {}
  std::int64_t Now() const override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_)
        .count();
  }
  bool IsVirtual() const override { return false; }

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace skewers
