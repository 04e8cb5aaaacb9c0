// Tween: a value that moves from where it is to an end value over a duration, along an ease.
//
//   Tween t = DOScale(food.transform(), Vector3::one(), 0.4f, Ease::Flash);
//   co_await t.Completion();
//   DOOrthoSize(camera, size * 0.7f, 0.5f);          // any type with orthographicSize()
//
// - A tween reads its start value when it is made and writes through the setter it was given.
// - It advances in the engine's animation phase (after task continuations, before LateUpdate)
//   by the frame's game time, starting with the frame after the one it was made in; a tween of
//   0.5 s made in frame F writes its exact end value in frame F + 30 at 60 frames a second.
// - It is bound to a target through a Ref: once the target is destroyed the tween is dropped
//   without another call to its getter or setter, and its completion task ends as canceled.
// - Several tweens may drive the same value; each writes in its turn, the one made last wins
//   the frame. Nothing stops a running tween but Kill or the death of its target.
//
// Supports: float and 3-vector tweens through a getter/setter pair, scale and orthographic-size
// helpers, the eases of Ease.h, Kill (optionally jumping to the end), an awaitable completion.
// Does not support: delays, loops, sequences, speed-based durations, unscaled time.
//
// Main thread only; an engine must be running to make one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/animation/Ease.h"
#include "platform/base/Math.h"
#include "platform/scene/Object.h"
#include "platform/tasks/Task.h"

namespace skewers {

class Transform;

namespace detail {
struct TweenState;
}  // namespace detail

/// A handle to one running (or finished) tween. Copies share the tween; an empty handle (made
/// by default) is never active and its completion is already done.
class Tween {
 public:
  Tween() = default;

  /// Moves a float from get() to `end` over `duration` seconds (0 or less: the end value is
  /// written in the next animation phase). `get` and `set` are called only while `target` is
  /// alive; they usually capture it.
  static Tween To(Ref<Object> target, const std::function<float()>& get, std::function<void(float)> set, float end,
                  float duration, Ease ease = Ease::Default);
  /// The same for a 3-vector, each component along the same ease.
  static Tween To(Ref<Object> target, const std::function<Vector3()>& get, std::function<void(Vector3)> set,
                  Vector3 end, float duration, Ease ease = Ease::Default);

  /// True until the tween completes, is killed or loses its target.
  bool IsActive() const;
  /// Stops the tween now. With `complete` the end value is written first (when the target is
  /// alive) and the completion succeeds; otherwise the value stays where it is and the
  /// completion ends as canceled. Does nothing on a tween that is no longer active.
  void Kill(bool complete = false);
  /// Completes successfully when the tween writes its end value; ends as canceled when it is
  /// killed without completing or its target is destroyed (awaiting it then throws
  /// OperationCanceledException).
  Task<> Completion() const;

  /// Tweens alive in this run (for tests and debug views).
  static std::size_t ActiveCount();

 private:
  explicit Tween(std::shared_ptr<detail::TweenState> state) : state_(std::move(state)) {}
  static Tween Start(Ref<Object> target, std::function<void(float)> apply, float duration, Ease ease);
  std::shared_ptr<detail::TweenState> state_;
};

/// Tweens the local scale of `transform` to `end`. The tween dies with the transform's object.
Tween DOScale(Transform& transform, Vector3 end, float duration, Ease ease = Ease::Default);
/// Tweens the local scale to (end, end, end).
Tween DOScale(Transform& transform, float end, float duration, Ease ease = Ease::Default);

/// Tweens the orthographic size of `camera` (any component with orthographicSize() and
/// SetOrthographicSize(float)) to `end`; the tween dies with the camera.
template <class CameraLike>
Tween DOOrthoSize(CameraLike& camera, float end, float duration, Ease ease = Ease::Default) {
  CameraLike* cam = &camera;
  return Tween::To(
      Ref<Object>(cam), [cam] { return cam->orthographicSize(); }, [cam](float v) { cam->SetOrthographicSize(v); },
      end, duration, ease);
}

}  // namespace skewers
