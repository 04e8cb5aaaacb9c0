// Animator: the per-run list of enabled animators, the step of one animator, and the writing of
// clip values through the built-in properties and through components' Reflect lists.
//
// Time in a state is kept in seconds as a double and grows without wrapping; a looping clip
// samples it modulo its length. Events are found by walking the passes the frame's interval
// covers, so a long frame over several passes calls an event once per pass, and a frame that
// ends exactly on an event's time calls it in that frame (intervals are open at the start and
// closed at the end, except the first one of a state, which includes time 0).
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "platform/base/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Resources.h"
#include "platform/scene/RunStatic.h"
#include "platform/scene/Transform.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(Animator);

// ---------------------------------------------------------------------------------------
// [SECTION] The animation phase
// ---------------------------------------------------------------------------------------

namespace {

// `animators` changes as components are enabled and disabled, while `stepping` is only written at
// the start of a step. Since the list belongs to one run, `installed` makes each run register its
// own system once.
struct AnimatorList {
  std::vector<Ref<Animator>> animators;
  std::vector<Ref<Animator>> stepping;  // the copy a step walks, kept so that a frame allocates nothing
  bool installed = false;
};
struct AnimatorListTag {};
AnimatorList& List() { return RunStatic<AnimatorList, AnimatorListTag>(); }

// Runs once per frame in the Animation phase and gives the animators the frame's time in seconds;
// a deltaNs of 16,000,000 becomes 0.016.
void StepAll() {
  const double seconds = static_cast<double>(Engine::Get().time().deltaNs) * 1e-9;
  AnimatorList& list = List();
  list.stepping.assign(list.animators.begin(), list.animators.end());  // events may change the list
  // An event called by an earlier animator may have destroyed or disabled a later one, so each is
  // tested just before its Tick. An animator first added during the walk is not in the copy and is
  // stepped from the next frame on.
  for (const Ref<Animator>& ref : list.stepping)
    if (Animator* a = ref.Get(); a && a->isActiveAndEnabled()) a->Tick(seconds);
}

// ---------------------------------------------------------------------------------------
// [SECTION] Component fields
// ---------------------------------------------------------------------------------------

/// What kind of value a field is: channels it offers and whether it steps.
struct FieldShape {
  // `found` with 0 channels means that the field exists but has a type the animator cannot write.
  bool found = false;
  int channels = 0;
  bool step = false;
};

template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

/// Finds one top-level field by name: its shape and, for a value the animator can write, the
/// member itself.
class FieldFinder final : public Reflector {
 public:
  explicit FieldFinder(std::string_view name) : name_(name) {}

  void Visit(const FieldInfo& info, FieldValue value) override {
    // The first match wins, and elements of lists are passed over, so an element cannot be taken
    // for a top-level field of the same name.
    if (shape.found || info.IsElement() || info.name != name_) return;
    shape.found = true;
    // The exact pointer types are preferred over the generic lambda at the end. That one leaves
    // the channels at 0 and the target empty, and Bind then refuses the field, since a curve needs
    // at least one channel.
    std::visit(Overloaded{
                   [&](bool* p) { Take(p, 1, true); },
                   [&](std::int32_t* p) { Take(p, 1, true); },
                   [&](std::int64_t* p) { Take(p, 1, true); },
                   [&](float* p) { Take(p, 1, false); },
                   [&](double* p) { Take(p, 1, false); },
                   [&](Vector2* p) { Take(p, 2, false); },
                   [&](Vector3* p) { Take(p, 3, false); },
                   [&](Color* p) { Take(p, 4, false); },
                   [](auto*) {},
               },
               value);
  }

  FieldShape shape;
  Animator::FieldTarget target;

 private:
  template <class T>
  void Take(T* member, int channels, bool step) {
    shape.channels = channels;
    shape.step = step;
    // This points straight into the component, so it may be used only while the component lives;
    // Write tests the binding's component first.
    target = member;
  }

  std::string_view name_;
};

/// Writes a curve's values into the member it is bound to (the shape check at binding made room
/// for `curve.firstChannel + curve.channels` channels).
void WriteField(const Animator::FieldTarget& target, const AnimationCurve& curve, const float* values) {
  // For "color.a" with one value, first is 3 and n is 1: only `a` is written, and r, g and b keep
  // what they had. The single-valued types below use values[0] alone, because Bind lets only a
  // curve with first 0 and n 1 reach them.
  const int first = curve.firstChannel, n = curve.channels;
  auto put = [&](std::initializer_list<float*> channels) {
    const auto begin = channels.begin();
    for (int c = 0; c < n; ++c) *begin[first + c] = values[c];
  };
  std::visit(Overloaded{
                 [](std::monostate) {},
                 [&](bool* p) { *p = values[0] != 0; },
                 [&](std::int32_t* p) { *p = static_cast<std::int32_t>(std::lround(values[0])); },
                 [&](std::int64_t* p) { *p = std::llround(values[0]); },
                 [&](float* p) { *p = values[0]; },
                 [&](double* p) { *p = values[0]; },
                 [&](Vector2* p) { put({&p->x, &p->y}); },
                 [&](Vector3* p) { put({&p->x, &p->y, &p->z}); },
                 [&](Color* p) { put({&p->r, &p->g, &p->b, &p->a}); },
             },
             target);
}

// Walks up the base types, so a curve that names a base type also matches components derived from
// it.
bool TypeMatches(const Component& c, std::string_view name) {
  for (const TypeInfo* t = &c.GetType(); t; t = t->base)
    if (t->simpleName == name || t->fullName == name) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// [SECTION] Setting up
// ---------------------------------------------------------------------------------------

std::int32_t Animator::StringToHash(std::string_view name) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : name) {
    crc ^= byte;
    // 0u - (crc & 1u) is all ones when the lowest bit is set and zero otherwise, so the polynomial
    // is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return static_cast<std::int32_t>(~crc);
}

void Animator::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Asset("controller", controllerPath_, "AnimatorController");
  r.Field("speed", speed_);
}

void Animator::Awake() {
  // A controller handed over through SetController before this point is kept and not replaced by
  // loading the path.
  if (!controller_ && !controllerPath_.empty()) controller_ = Resources::Load<AnimatorController>(controllerPath_);
}

// Enabling always starts over: pending triggers are dropped and the default state is entered at
// time 0, whatever was playing before the animator was disabled.
void Animator::OnEnable() {
  AnimatorList& list = List();
  if (!list.installed) {
    Engine::Get().AddSystem(EnginePhase::Animation, &StepAll);
    list.installed = true;
  }
  // StepAll only skips references to destroyed animators; here they are taken out of the list.
  std::erase_if(list.animators, [](const Ref<Animator>& a) { return !a; });
  list.animators.emplace_back(this);
  triggers_.clear();
  if (controller_) Enter(controller_->defaultState(), 0);
}

void Animator::OnDisable() {
  std::erase(List().animators, Ref<Animator>(this));
}

// Drops everything tied to the old controller, as state indexes and bindings mean nothing in the
// new one. On an inactive or disabled animator no state is entered here; OnEnable does that later.
// A null controller leaves the animator idle, because Tick returns at once.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  controllerPath_ = controller_ ? controller_->path() : std::string();
  current_ = -1;
  ++serial_;  // a step under way (this may be called from an event) stops with the old state
  bindings_.clear();
  triggers_.clear();
  if (controller_ && isActiveAndEnabled()) Enter(controller_->defaultState(), 0);
}

void Animator::SetController(std::string_view resourcePath) {
  SetController(Resources::Load<AnimatorController>(resourcePath));
}

std::string Animator::Describe() const {
  return "Animator on '" + gameObject().name() + "'" + (controller_ ? " (" + controller_->source() + ")" : "");
}

// `warned_` remembers the full text, so a problem met again on each pass of a looping clip is
// logged once by this animator.
void Animator::WarnOnce(const std::string& text) {
  if (warned_.insert(text).second) Debug::LogWarning(text);
}

// ---------------------------------------------------------------------------------------
// [SECTION] Control
// ---------------------------------------------------------------------------------------

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  // There is only one layer. A layer above 0 is refused, and a negative one is treated as layer 0.
  const int state = controller_ ? controller_->FindState(stateName) : -1;
  if (layer > 0 || state < 0) {
    Debug::LogWarning(Describe() + ": Play: no state '" + std::string(stateName) + "' on layer " +
                      std::to_string(layer < 0 ? 0 : layer));
    return;
  }
  // Without an explicit time, playing the current state again changes nothing, so callers may
  // repeat the call each frame. An explicit time, even 0, restarts the state there.
  if (state == current_ && normalizedTime == kKeepTime) return;
  Enter(state, normalizedTime == kKeepTime ? 0 : normalizedTime);
}

// Follows the same rules as the overload by name; only the lookup differs.
void Animator::Play(std::int32_t stateNameHash, int layer, float normalizedTime) {
  const int state = controller_ ? controller_->FindState(stateNameHash) : -1;
  if (layer > 0 || state < 0) {
    Debug::LogWarning(Describe() + ": Play: no state with hash " + std::to_string(stateNameHash) + " on layer " +
                      std::to_string(layer < 0 ? 0 : layer));
    return;
  }
  if (state == current_ && normalizedTime == kKeepTime) return;
  Enter(state, normalizedTime == kKeepTime ? 0 : normalizedTime);
}

// A trigger stays set until a transition uses it, ResetTrigger removes it, or OnEnable or
// SetController clears them all. It takes effect in a later transition check, not in this call.
void Animator::SetTrigger(std::string_view name) {
  if (!controller_ || !controller_->HasTrigger(name)) {
    Debug::LogWarning(Describe() + ": SetTrigger: the controller has no trigger '" + std::string(name) + "'");
    return;
  }
  triggers_.insert(std::string(name));
}

void Animator::ResetTrigger(std::string_view name) { triggers_.erase(std::string(name)); }

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  AnimatorStateInfo info;
  if (layer != 0 || !controller_ || current_ < 0) return info;
  const AnimatorState& s = controller_->states()[current_];
  info.name = s.name;
  info.tag = s.tag;
  info.shortNameHash = s.shortNameHash;
  info.speed = s.speed;
  const double length = s.clip ? s.clip->length() : 0;
  info.length = static_cast<float>(length);
  info.loop = s.clip && s.clip->loop();
  // This is not wrapped: 5 s into a looping clip of 2 s gives 2.5, two full passes and a half.
  // Without a clip, or with length 0, it is simply the seconds spent in the state.
  info.normalizedTime = static_cast<float>(length > 0 ? time_ / length : time_);
  return info;
}

bool Animator::HasState(int layer, std::int32_t stateNameHash) const {
  return layer == 0 && controller_ && controller_->FindState(stateNameHash) >= 0;
}

// ---------------------------------------------------------------------------------------
// [SECTION] Playing
// ---------------------------------------------------------------------------------------

void Animator::Enter(int state, float normalizedTime) {
  current_ = state;
  const AnimatorState& s = controller_->states()[state];
  const double length = s.clip ? s.clip->length() : 0;
  // 0.5 in a clip of 4 s starts at 2 s. Negative values start at 0, and a state without length
  // counts 1.0 as one second, matching how TakeTransition and the state info read the time back.
  time_ = std::max(0.0f, normalizedTime) * (length > 0 ? length : 1.0);
  fresh_ = true;
  holding_ = false;
  // A `from` of -1 stands for any state. The result is kept so that Tick can tell cheaply whether
  // a finished state could still be left.
  exitable_ = std::any_of(controller_->transitions().begin(), controller_->transitions().end(),
                          [state](const AnimatorTransition& t) { return t.from == -1 || t.from == state; });
  // Code that is in the middle of a step compares this number to notice that the state was changed
  // under it.
  ++serial_;
  Bind();
}

// Looks up paths, components and fields once per entered state, so that Write does no searching.
// `bindings_` runs parallel to the clip's curves: a curve that cannot be bound still gets an
// entry, without `valid`, or the later ones would drive the wrong targets.
void Animator::Bind() {
  bindings_.clear();
  const AnimatorState& s = controller_->states()[current_];
  if (!s.clip) return;
  for (const AnimationCurve& curve : s.clip->curves()) {
    Binding b;
    Transform* t = curve.path.empty() ? &transform() : transform().Find(curve.path);
    if (!t) {
      WarnOnce(Describe() + ": clip '" + s.clip->name() + "' animates '" + curve.path +
               "', which is not an object below '" + gameObject().name() + "'");
      bindings_.push_back(b);
      continue;
    }
    b.object = &t->gameObject();
    if (curve.property == AnimatedProperty::Active) b.step = true;
    if (curve.property == AnimatedProperty::ComponentField) {
      Component* target = nullptr;
      // If several components match, the first one in the object's list is driven.
      for (auto& c : t->gameObject().components())
        if (TypeMatches(*c, curve.component)) {
          target = c.get();
          break;
        }
      if (!target) {
        WarnOnce(Describe() + ": clip '" + s.clip->name() + "': '" + t->gameObject().name() + "' has no component " +
                 curve.component);
        bindings_.push_back(b);
        continue;
      }
      FieldFinder probe(curve.field);
      target->Reflect(probe);
      // This check is what allows WriteField to index channels without testing: a curve on ".y"
      // with two values needs 3 channels and is refused for a Vector2.
      if (!probe.shape.found || probe.shape.channels < curve.firstChannel + curve.channels) {
        WarnOnce(Describe() + ": clip '" + s.clip->name() + "': " + curve.component + " has no animatable field '" +
                 curve.field + "' with room for the curve's values");
        bindings_.push_back(b);
        continue;
      }
      b.component = target;
      b.field = probe.target;
      b.step = probe.shape.step;
    }
    b.valid = true;
    bindings_.push_back(b);
  }
}

// One frame: transitions without an exit time first, then time, values and events, then
// transitions that wait for an exit time. The order lets a trigger act before the old state moves
// on, and lets an exit time reached in this frame count at once.
void Animator::Tick(double seconds) {
  if (!controller_ || current_ < 0) return;
  // Enter clears `holding_`, so a state started by Play or SetController does not stay on this
  // short path.
  if (const AnimatorState& s = controller_->states()[current_];
      holding_ && !fresh_ && !exitable_ && (!s.clip || s.clip->events().empty())) {
    // A finished clip with its last values written, no events and no way out of its state (a
    // food faded in, most of its life): only its time runs on.
    time_ += seconds * (std::max(0.0f, speed_) * std::max(0.0f, s.speed));
    return;
  }
  Ref<Animator> self(this);
  TakeTransition(false);
  // Read after the transition check, which may have changed the current state. Negative speeds
  // count as 0, so time never runs backwards.
  const double rate = std::max(0.0f, speed_) * std::max(0.0f, controller_->states()[current_].speed);
  // A state just entered gets a step of 0, so its starting values are shown for one frame before
  // time moves. False means that an event changed the state or destroyed this animator, and then
  // no member may be touched further.
  if (!Advance(fresh_ ? 0.0 : seconds * rate) || !self) return;
  // The new state's first values and its events at time 0 follow in the same frame, so the old
  // state's end is not left showing.
  if (TakeTransition(true)) Advance(0.0);
}

// Takes the first transition in the controller's order whose conditions all hold. `exitTimes`
// picks the group to look at; a negative exitTime marks one without an exit time. As the time is
// not wrapped, an exitTime of 1.5 on a looping clip of 2 s is met from 3 s on.
bool Animator::TakeTransition(bool exitTimes) {
  const AnimatorState& s = controller_->states()[current_];
  const double length = s.clip ? s.clip->length() : 0;
  const double normalized = length > 0 ? time_ / length : time_;
  for (const AnimatorTransition& t : controller_->transitions()) {
    if (t.from != -1 && t.from != current_) continue;
    if ((t.exitTime >= 0) != exitTimes) continue;
    if (exitTimes && normalized < t.exitTime) continue;
    // The trigger is tested last and used up only when the transition is taken, so one that
    // arrives before the exit time stays set until then.
    if (!t.trigger.empty()) {
      auto it = triggers_.find(t.trigger);
      if (it == triggers_.end()) continue;
      triggers_.erase(it);
    }
    Enter(t.to, 0);
    return true;
  }
  return false;
}

bool Animator::Advance(double seconds) {
  Ref<Animator> self(this);
  const std::uint32_t serial = serial_;
  const double from = time_;
  const bool includeFrom = fresh_;
  time_ += seconds;
  // Cleared before the events run: an event that calls Play sets it again for the new state, and
  // that must survive.
  fresh_ = false;
  Write(time_);
  if (!FireEvents(from, time_, includeFrom)) return false;
  return self && serial_ == serial;
}

void Animator::Write(double time) {
  const AnimatorState& s = controller_->states()[current_];
  if (!s.clip || holding_) return;
  const AnimationClip& clip = *s.clip;
  const double length = clip.length();
  double local = time;
  // At 5 s a looping clip of 2 s is sampled at 1 s, and at exactly 4 s it is back at 0. A looping
  // clip of length 0 takes the other branch and holds.
  if (clip.loop() && length > 0) local = std::fmod(time, length);
  else if (time >= length) {
    local = length;
    holding_ = true;  // the last values are written now, and then left alone
  }
  const float t = static_cast<float>(local);
  for (std::size_t i = 0; i < bindings_.size() && i < clip.curves().size(); ++i) {
    const Binding& b = bindings_[i];
    GameObject* go = b.object.Get();
    // The object may have been destroyed since Bind, so the reference is looked up again on each
    // write.
    if (!b.valid || !go) continue;
    const AnimationCurve& curve = clip.curves()[i];
    float v[4];
    curve.Sample(t, b.step, v);
    Transform& tr = go->transform();
    switch (curve.property) {
      case AnimatedProperty::LocalPosition:
      case AnimatedProperty::LocalScale: {
        const bool pos = curve.property == AnimatedProperty::LocalPosition;
        // The present value is read first and only the curve's channels are replaced, so
        // "localPosition.y" leaves x and z to other code.
        Vector3 value = pos ? tr.localPosition() : tr.localScale();
        float* channels[3] = {&value.x, &value.y, &value.z};
        for (int c = 0; c < curve.channels; ++c) *channels[curve.firstChannel + c] = v[c];
        if (pos) tr.SetLocalPosition(value);
        else tr.SetLocalScale(value);
        break;
      }
      case AnimatedProperty::LocalRotation: tr.SetLocalRotation(v[0]); break;
      case AnimatedProperty::Active: go->SetActive(v[0] != 0); break;
      case AnimatedProperty::ComponentField:
        if (b.component) WriteField(b.field, curve, v);
        break;
    }
  }
}

// Returns false as soon as an event has destroyed this animator or changed its state; the
// remaining events of the old state are then not called.
bool Animator::FireEvents(double from, double to, bool includeFrom) {
  const AnimatorState& s = controller_->states()[current_];
  if (!s.clip || s.clip->events().empty()) return true;
  std::shared_ptr<const AnimationClip> clip = s.clip;  // an event may change the controller
  Ref<Animator> self(this);
  const std::uint32_t serial = serial_;
  const double length = clip->length();
  const bool loops = clip->loop() && length > 0;
  // With a length of 2 s and an event at 0.5 s, a step from 1.8 to 6.6 covers passes 0 to 3 and
  // calls the event at 2.5, 4.5 and 6.5. A clip that does not loop has the single pass 0.
  const long long firstPass = loops ? static_cast<long long>(std::floor(from / length)) : 0;
  const long long lastPass = loops ? static_cast<long long>(std::floor(to / length)) : 0;
  for (long long pass = firstPass; pass <= lastPass; ++pass) {
    for (const AnimationEvent& e : clip->events()) {
      const double at = e.time + static_cast<double>(pass) * (loops ? length : 0);
      // The start is left out because the previous step, which ended there, has already called an
      // event at that time. Only a state just entered includes it.
      if (at > to || at < from || (at == from && !includeFrom)) continue;
      if (!InvokeOperation(gameObject(), e.functionName, e.argument))
        WarnOnce(Describe() + ": the event '" + e.functionName + "' of clip '" + clip->name() +
                 "' has no receiver: no component of '" + gameObject().name() + "' lists that operation");
      if (!self || serial_ != serial) return false;
    }
  }
  return true;
}

}  // namespace skewers
