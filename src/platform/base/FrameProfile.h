// FrameProfile: where the time of each frame goes, for the whole-game benchmarks.
//
// The engine opens a frame at its start and closes it after deferred destruction (the
// end-of-frame systems, such as the autoplay player, stand outside it). Inside a frame a
// ProfileScope charges the time it covers to its section, and the time outside every scope to
// Logic (updates, routines, animation, the game's own code). Scopes nest: the inner one's time
// is its own, not the outer one's, so a physics step inside a FixedUpdate counts as Physics.
// Each closed frame keeps its wall-clock time per section and the CPU time of the whole process
// (the drawing bands included).
//
// Supports: one thread (the engine's main thread), any number of frames until Clear. Does not
// support: scopes on other threads (their time falls to the main thread's open section).
// Off by default; a scope then costs one test of a flag, and the frame markers the same.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace skewers {

enum class FrameSection : int {
  Logic,    ///< everything not in another section
  Physics,  ///< the physics worlds' steps and their contact hooks
  UI,       ///< the UI toolkit: event routing, canvas layout, widgets' own updates
  Drawing,  ///< the frame's drawing and presenting
};
inline constexpr int kFrameSections = 4;

/// One closed frame, in nanoseconds.
struct FrameTimes {
  std::array<std::int64_t, kFrameSections> sectionNs{};  ///< wall-clock time per section
  std::int64_t wallNs = 0;                              ///< wall-clock time of the whole frame
  std::int64_t cpuNs = 0;                               ///< CPU time of the process in the frame
  std::int64_t drawnPixels = -1;  ///< target pixels the frame's drawing drew (again); -1 when it drew none
  bool drawnWhole = false;        ///< the drawing redrew the whole target
  bool inPlay = false;            ///< a level was in play in the frame (NoteInPlay)
};

class FrameProfile {
 public:
  /// Starts (or stops) recording; stopping keeps what was recorded.
  static void SetEnabled(bool on) { enabled_ = on; }
  static bool enabled() { return enabled_; }
  /// Forgets every recorded frame.
  static void Clear();
  static const std::vector<FrameTimes>& frames();

  /// Called by the drawing pass: the open frame drew `pixels` target pixels, all of them when
  /// `whole`. Nothing when no frame is open.
  static void NoteDrawing(std::int64_t pixels, bool whole);
  /// Called by the game: the open frame is one of a level in play (not the menu's, nor a
  /// transition's or a result window's). Nothing when no frame is open.
  static void NoteInPlay();

  /// Called by the engine at the start and the end of each frame.
  static void BeginFrame() {
    if (enabled_) Begin();
  }
  static void EndFrame() {
    if (inFrame_) End();
  }

 private:
  friend class ProfileScope;
  static void Begin();
  static void End();
  static FrameSection Enter(FrameSection section);
  static void Leave(FrameSection previous);

  inline static bool enabled_ = false;
  inline static bool inFrame_ = false;
};

/// Charges the time until its end to `section` (see FrameProfile).
class ProfileScope {
 public:
  explicit ProfileScope(FrameSection section) {
    if (FrameProfile::inFrame_) {
      active_ = true;
      previous_ = FrameProfile::Enter(section);
    }
  }
  ~ProfileScope() {
    if (active_) FrameProfile::Leave(previous_);
  }
  ProfileScope(const ProfileScope&) = delete;
  ProfileScope& operator=(const ProfileScope&) = delete;

 private:
  bool active_ = false;
  FrameSection previous_ = FrameSection::Logic;
};

}  // namespace skewers
