// AnimationClip: keyframed values and timed events that an Animator state plays.
//
// A clip holds curves and events. A curve drives one property of the animated object or of an
// object below it: the placement (local position, local scale, z rotation), the active flag,
// or a field that a component lists in its Reflect member (a sprite's "color", a canvas
// group's "alpha"). A curve may drive a whole vector or colour, or start at one channel
// ("localPosition.y", "color.a") and drive as many channels as its keys hold. Between keys
// values are interpolated linearly; active flags, booleans and whole numbers step (each key
// holds until the next). Before the first key the first key's value holds, after the last the
// last's.
//
// Events call a named operation (Reflect's Op) on the components of the animated object when
// playback passes their time.
//
// Clips are written in JSON inside controller files; the format is in docs/animation.md.
//
// Supports: any number of curves and events, looping, lengths set or taken from the last key.
// Does not support: tangents or curves other than linear and step, curves on properties other
// than those above, negative times.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/Reflect.h"

namespace skewers {

/// The built-in properties of an animated object; anything else is a component field.
enum class AnimatedProperty {
  LocalPosition,  ///< "localPosition": x, y, z in world units relative to the parent
  LocalScale,     ///< "localScale": x, y, z
  LocalRotation,  ///< "localRotation": z rotation in degrees
  Active,         ///< "active": the object's own active flag (a key of 0 is false)
  ComponentField, ///< a field of the component named by the curve
};

/// One keyframed value.
struct AnimationCurve {
  struct Key {
    float time = 0;                 ///< seconds from the clip's start
    std::array<float, 4> values{};  ///< the first `channels` are used
  };

  std::string path;       ///< object below the animated one, '/'-separated names; empty: itself
  std::string component;  ///< component type name (simple or qualified) for a field; else empty
  std::string field;      ///< the field's name as its component lists it (ComponentField only)
  AnimatedProperty property = AnimatedProperty::LocalPosition;
  int firstChannel = 0;   ///< x/r = 0, y/g = 1, z/b = 2, a = 3
  int channels = 1;       ///< values per key, 1 to 4
  std::vector<Key> keys;  ///< sorted by time, at least one

  /// Writes the `channels` values at `time` into `out`; `step` holds each key until the next.
  void Sample(float time, bool step, float* out) const;
};

/// A call to a named operation at a time of the clip.
struct AnimationEvent {
  /// Seconds from the clip's start, kept as written (a double, as the frame clock's sums are
  /// compared with it: an event at 0.3 s is called in the frame whose time reaches 0.3 s).
  double time = 0;
  std::string functionName;  ///< the operation's name ("播放声音")
  OpArgs argument;           ///< what the operation receives
};

class AnimationClip {
 public:
  /// Reads a clip from its JSON object. `where` names it in messages ("animation/Food.json:
  /// clips.Show"). Null with `error` set when the object is not a valid clip.
  static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& json, std::string name, std::string_view where,
                                                 std::string& error);

  const std::string& name() const { return name_; }
  /// Seconds one pass lasts (a double, for the same reason as event times).
  double length() const { return length_; }
  /// True when the clip starts over at its end; else it holds its last values.
  bool loop() const { return loop_; }
  const std::vector<AnimationCurve>& curves() const { return curves_; }
  /// Sorted by time.
  const std::vector<AnimationEvent>& events() const { return events_; }

 private:
  std::string name_;
  double length_ = 0;
  bool loop_ = false;
  std::vector<AnimationCurve> curves_;
  std::vector<AnimationEvent> events_;
};

}  // namespace skewers
