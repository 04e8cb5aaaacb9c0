// The tween list of a run and its step in the animation phase.
//
// Progress is counted in integer nanoseconds of game time, as the frame clock counts it, so a
// tween of 0.5 s ends in exactly the frame whose summed frame times first reach 0.5 s, with no
// float drift. The list is walked over a snapshot: a setter may make or kill tweens.
#include "platform/animation/Tween.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/RunStatic.h"
#include "platform/scene/Transform.h"

namespace skewers {

namespace detail {
struct TweenState {
  Ref<Object> target;
  /// Writes the value at eased progress p (0 start, 1 end).
  std::function<void(float)> apply;
  std::int64_t durationNs = 0;
  std::int64_t elapsedNs = 0;
  std::int64_t madeInFrame = 0;
  Ease ease = Ease::Default;
  bool active = true;
  CompletionSource<> done;
};
}  // namespace detail

namespace {

struct TweenList {
  std::vector<std::shared_ptr<detail::TweenState>> tweens;
  bool installed = false;
};
struct TweenListTag {};
TweenList& List() { return RunStatic<TweenList, TweenListTag>(); }

void Finish(detail::TweenState& s, bool succeeded) {
  s.active = false;
  s.apply = nullptr;  // frees what the setter captured
  if (succeeded) s.done.TrySetResult();
  else s.done.TrySetCanceled();
}

void Step() {
  TweenList& list = List();
  const std::int64_t frame = Time::frameCount();
  const std::int64_t delta = Engine::Get().time().deltaNs;
  const auto snapshot = list.tweens;
  for (const auto& s : snapshot) {
    if (!s->active) continue;
    if (!s->target) {
      Finish(*s, false);
      continue;
    }
    if (s->madeInFrame == frame) continue;  // time that passed before it was made is not its own
    s->elapsedNs += delta;
    const bool ends = s->elapsedNs >= s->durationNs;
    const float t = ends ? 1.0f : static_cast<float>(static_cast<double>(s->elapsedNs) / static_cast<double>(s->durationNs));
    auto apply = s->apply;  // the setter may kill this very tween
    apply(ends ? 1.0f : Evaluate(s->ease, t));
    if (ends && s->active) Finish(*s, true);
  }
  std::erase_if(list.tweens, [](const auto& s) { return !s->active; });
}

}  // namespace

Tween Tween::Start(Ref<Object> target, std::function<void(float)> apply, float duration, Ease ease) {
  TweenList& list = List();
  if (!list.installed) {
    Engine::Get().AddSystem(EnginePhase::Animation, &Step);
    list.installed = true;
  }
  auto s = std::make_shared<detail::TweenState>();
  s->target = target;
  s->apply = std::move(apply);
  s->durationNs = duration > 0 ? std::llround(static_cast<double>(duration) * 1e9) : 0;
  s->madeInFrame = Time::frameCount();
  s->ease = ease;
  if (!target) {
    Finish(*s, false);
    return Tween(s);
  }
  list.tweens.push_back(s);
  return Tween(s);
}

Tween Tween::To(Ref<Object> target, const std::function<float()>& get, std::function<void(float)> set, float end,
                float duration, Ease ease) {
  const float from = target ? get() : end;
  return Start(
      target, [from, end, set = std::move(set)](float p) { set(p >= 1 ? end : from + (end - from) * p); }, duration,
      ease);
}

Tween Tween::To(Ref<Object> target, const std::function<Vector3()>& get, std::function<void(Vector3)> set,
                Vector3 end, float duration, Ease ease) {
  const Vector3 from = target ? get() : end;
  return Start(
      target, [from, end, set = std::move(set)](float p) { set(p >= 1 ? end : from + (end - from) * p); }, duration,
      ease);
}

bool Tween::IsActive() const { return state_ && state_->active && state_->target; }

void Tween::Kill(bool complete) {
  if (!state_ || !state_->active) return;
  if (complete && state_->target) {
    auto apply = state_->apply;
    apply(1.0f);
    if (state_->active) Finish(*state_, true);
    return;
  }
  Finish(*state_, false);
}

Task<> Tween::Completion() const {
  if (!state_) return Task<>::CompletedTask();
  return state_->done.GetTask();
}

std::size_t Tween::ActiveCount() {
  const auto& tweens = List().tweens;
  return static_cast<std::size_t>(
      std::count_if(tweens.begin(), tweens.end(), [](const auto& s) { return s->active && s->target; }));
}

Tween DOScale(Transform& transform, Vector3 end, float duration, Ease ease) {
  Transform* t = &transform;
  return Tween::To(
      Ref<Object>(&transform.gameObject()), [t] { return t->localScale(); },
      [t](Vector3 v) { t->SetLocalScale(v); }, end, duration, ease);
}

Tween DOScale(Transform& transform, float end, float duration, Ease ease) {
  return DOScale(transform, Vector3(end, end, end), duration, ease);
}

}  // namespace skewers
