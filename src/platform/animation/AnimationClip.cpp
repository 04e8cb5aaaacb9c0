/*
 * Turns the JSON object of a clip into a checked AnimationClip, and computes the values of a curve
 * at a given time. FromJson reads each curve through ReadCurve and each event through ReadEvent,
 * and any failure ends the whole read with a null clip. The readers pass down a `where` text that
 * grows with the nesting, so a message names the exact element. What reading enforces (at least
 * one key, keys in time order, the same number of values in each key) is what Sample later relies
 * on without checking.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/base/JsonText.h"

namespace skewers {

using nlohmann::json;

// ---------------------------------------------------------------------------------------
// [SECTION] Sampling
// ---------------------------------------------------------------------------------------

void AnimationCurve::Sample(float time, bool step, float* out) const {
  // The loop leaves `before` at the last key whose time is not past `time`, and `after` at the
  // first key beyond it. `after` stays null once the last key is reached. `before` starts at the
  // front key, so `keys` must not be empty.
  const Key* after = nullptr;
  const Key* before = &keys.front();
  for (const Key& k : keys) {
    if (k.time <= time) {
      before = &k;
    } else {
      after = &k;
      break;
    }
  }
  // In these cases one key's values are copied unchanged: stepping curves, times past the last key
  // and times up to the first key. The test of the two key times also keeps the division below
  // from having a zero divisor.
  if (step || !after || time <= keys.front().time || after->time <= before->time) {
    const Key& k = time < keys.front().time ? keys.front() : *before;
    for (int c = 0; c < channels; ++c) out[c] = k.values[c];
    return;
  }
  // With keys 0 at 0 s and 10 at 2 s, time 0.5 gives f = 0.25 and a value of 2.5.
  const float f = (time - before->time) / (after->time - before->time);
  for (int c = 0; c < channels; ++c) out[c] = before->values[c] + (after->values[c] - before->values[c]) * f;
}

// ---------------------------------------------------------------------------------------
// [SECTION] Reading
// ---------------------------------------------------------------------------------------

namespace {

// Returns false in every case, so a reader can set the message and leave with a single `return
// Fail(...)`.
bool Fail(std::string& error, std::string_view where, const std::string& what) {
  error = std::string(where) + ": " + what;
  return false;
}

/// Checks that `object` has only keys of `allowed` (keys starting with '_' are notes).
bool OnlyKeys(const json& object, std::initializer_list<std::string_view> allowed, std::string_view where,
              std::string& error) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string& key = it.key();
    // Notes are accepted at each level that is checked here: clip, curve, key and event.
    if (!key.empty() && key[0] == '_') continue;
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
      return Fail(error, where, "unknown key '" + JsonText::Prefix(key) + "'");
  }
  return true;
}

// Position and colour letters share the same indexes, so ".y" and ".g" both give 1. A letter that
// names no channel gives -1, which ReadCurve turns into an error.
int ChannelOf(char c) {
  switch (c) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'a': case 'w': return 3;
    default: return -1;
  }
}

// Fills `curve` as it goes, so after a false return it may be half filled and must be dropped, as
// FromJson does.
bool ReadCurve(const json& j, std::string_view where, AnimationCurve& curve, std::string& error) {
  if (!j.is_object()) return Fail(error, where, "a curve is an object");
  if (!OnlyKeys(j, {"path", "component", "property", "keys"}, where, error)) return false;
  if (j.contains("path")) {
    if (!j["path"].is_string()) return Fail(error, where, "'path' is a text");
    curve.path = j["path"].get<std::string>();
  }
  if (j.contains("component")) {
    if (!j["component"].is_string()) return Fail(error, where, "'component' is a text");
    curve.component = j["component"].get<std::string>();
  }
  if (!j.contains("property") || !j["property"].is_string()) return Fail(error, where, "'property' (a text) is missing");
  std::string property = j["property"].get<std::string>();
  // Only the part after the last dot is taken as a channel: "localPosition.y" becomes the property
  // "localPosition" with firstChannel 1. A name with a dot whose last part is not a channel letter
  // is refused.
  const auto dot = property.rfind('.');
  if (dot != std::string::npos) {
    const std::string suffix = property.substr(dot + 1);
    if (suffix.size() != 1 || ChannelOf(suffix[0]) < 0)
      return Fail(error, where, "'" + property + "': a channel is one of .x .y .z .r .g .b .a");
    curve.firstChannel = ChannelOf(suffix[0]);
    property.resize(dot);
  }
  int available = 4;  // a field's channels are known only when it is bound
  if (curve.component.empty()) {
    if (property == "localPosition") curve.property = AnimatedProperty::LocalPosition, available = 3;
    else if (property == "localScale") curve.property = AnimatedProperty::LocalScale, available = 3;
    else if (property == "localRotation") curve.property = AnimatedProperty::LocalRotation, available = 1;
    else if (property == "active") curve.property = AnimatedProperty::Active, available = 1;
    else
      return Fail(error, where,
                  "unknown property '" + JsonText::Prefix(property) +
                      "' (localPosition, localScale, localRotation, active, or a field with 'component')");
  } else {
    // The field's name cannot be checked here, because no component is at hand; Animator::Bind
    // looks it up when the state is entered.
    curve.property = AnimatedProperty::ComponentField;
    curve.field = property;
  }

  if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty())
    return Fail(error, where, "'keys' must list at least one key");
  int count = -1;
  for (std::size_t i = 0; i < j["keys"].size(); ++i) {
    const json& k = j["keys"][i];
    const std::string at = std::string(where) + ".keys[" + std::to_string(i) + "]";
    // For an unknown key OnlyKeys has already written its own message, so the general one is used
    // only while `error` is still empty.
    if (!k.is_object() || !OnlyKeys(k, {"time", "value"}, at, error)) return error.empty() ? Fail(error, at, "a key is an object {\"time\", \"value\"}") : false;
    if (!k.contains("time") || !k["time"].is_number()) return Fail(error, at, "'time' (seconds) is missing");
    AnimationCurve::Key key;
    if (!JsonText::ToFloat(k["time"], key.time)) return Fail(error, at, "'time' is beyond float range");
    if (key.time < 0) return Fail(error, at, "'time' may not be negative");
    // Equal times are allowed and make a jump. With keys 0 at 0 s, 5 at 1 s and 9 at 1 s, Sample
    // rises towards 5 and gives 9 from 1 s on.
    if (!curve.keys.empty() && key.time < curve.keys.back().time)
      return Fail(error, at, "keys must be in time order");
    if (!k.contains("value")) return Fail(error, at, "'value' is missing");
    const json& v = k["value"];
    // `n` counts the values stored for this key. The limit of 4 on a list's size keeps `n++`
    // inside the `values` array.
    int n = 0;
    if (v.is_boolean()) key.values[n++] = v.get<bool>() ? 1.0f : 0.0f;
    else if (v.is_number()) {
      if (!JsonText::ToFloat(v, key.values[n++])) return Fail(error, at, "'value' is beyond float range");
    } else if (v.is_array() && !v.empty() && v.size() <= 4) {
      for (const json& e : v) {
        if (!e.is_number()) return Fail(error, at, "'value' lists numbers only");
        if (!JsonText::ToFloat(e, key.values[n++])) return Fail(error, at, "'value' lists a number beyond float range");
      }
    } else {
      return Fail(error, at, "'value' is a number, true/false, or a list of 1 to 4 numbers");
    }
    // `count` is -1 until the first key has been read; that key then fixes the number of values
    // for the rest.
    if (count >= 0 && n != count)
      return Fail(error, at, "'value' has " + std::to_string(n) + " numbers where the first key has " +
                                 std::to_string(count));
    count = n;
    curve.keys.push_back(key);
  }
  curve.channels = count;
  // "localPosition.y" with two values fits, as 1 + 2 = 3. With three values it is refused: there
  // is room for 2 and the keys hold 3.
  if (curve.firstChannel + curve.channels > available)
    return Fail(error, where, "'" + j["property"].get<std::string>() + "' has room for " +
                                  std::to_string(available - curve.firstChannel) + " value(s), the keys hold " +
                                  std::to_string(curve.channels));
  return true;
}

bool ReadEvent(const json& j, std::string_view where, AnimationEvent& event, std::string& error) {
  if (!j.is_object()) return Fail(error, where, "an event is an object");
  if (!OnlyKeys(j, {"time", "function", "argument"}, where, error)) return false;
  if (!j.contains("time") || !j["time"].is_number()) return Fail(error, where, "'time' (seconds) is missing");
  // The time stays a double, but it is limited to float range because playback converts clip times
  // to float for sampling.
  if (!JsonText::ToDouble(j["time"], event.time) || event.time > std::numeric_limits<float>::max())
    return Fail(error, where, "'time' is beyond float range");
  if (event.time < 0) return Fail(error, where, "'time' may not be negative");
  if (!j.contains("function") || !j["function"].is_string() || j["function"].get<std::string>().empty())
    return Fail(error, where, "'function' (the operation's name) is missing");
  event.functionName = j["function"].get<std::string>();
  if (j.contains("argument")) {
    const json& a = j["argument"];
    if (a.is_string()) event.argument = OpArgs(a.get<std::string>());
    else if (std::int64_t n = 0; a.is_number_integer() && JsonText::ToInteger(a, n)) event.argument = OpArgs(n);
    else if (double d = 0; JsonText::ToDouble(a, d)) event.argument = OpArgs(d);
    else if (!a.is_null()) return Fail(error, where, "'argument' is a text or a number");
  }
  return true;
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const json& j, std::string name, std::string_view where,
                                                       std::string& error) {
  if (!j.is_object()) {
    Fail(error, where, "a clip is an object");
    return nullptr;
  }
  if (!OnlyKeys(j, {"length", "loop", "curves", "events"}, where, error)) return nullptr;
  auto clip = std::shared_ptr<AnimationClip>(new AnimationClip());
  clip->name_ = std::move(name);
  if (j.contains("loop")) {
    if (!j["loop"].is_boolean()) {
      Fail(error, where, "'loop' is true or false");
      return nullptr;
    }
    clip->loop_ = j["loop"].get<bool>();
  }
  // Collects the latest time of any key or event, which serves as the default length and as the
  // lower limit for a written one.
  double last = 0;
  if (j.contains("curves")) {
    if (!j["curves"].is_array()) {
      Fail(error, where, "'curves' is a list");
      return nullptr;
    }
    for (std::size_t i = 0; i < j["curves"].size(); ++i) {
      AnimationCurve curve;
      if (!ReadCurve(j["curves"][i], std::string(where) + ".curves[" + std::to_string(i) + "]", curve, error))
        return nullptr;
      // back() is valid and holds the curve's latest time, because ReadCurve accepts only
      // non-empty keys in time order.
      last = std::max(last, static_cast<double>(curve.keys.back().time));
      clip->curves_.push_back(std::move(curve));
    }
  }
  if (j.contains("events")) {
    if (!j["events"].is_array()) {
      Fail(error, where, "'events' is a list");
      return nullptr;
    }
    for (std::size_t i = 0; i < j["events"].size(); ++i) {
      AnimationEvent event;
      if (!ReadEvent(j["events"][i], std::string(where) + ".events[" + std::to_string(i) + "]", event, error))
        return nullptr;
      last = std::max(last, event.time);
      clip->events_.push_back(std::move(event));
    }
    // Unlike keys, events may be written in any order. The sort is stable, so events at the same
    // time are called in the order in which they are listed.
    std::stable_sort(clip->events_.begin(), clip->events_.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  }
  // A clip without curves and events gets length 0 unless "length" is given.
  clip->length_ = last;
  if (j.contains("length")) {
    double length = 0;
    if (!JsonText::ToDouble(j["length"], length) || length < 0 || length > std::numeric_limits<float>::max()) {
      Fail(error, where, "'length' is a number of seconds, not negative, within float range");
      return nullptr;
    }
    clip->length_ = length;
    // Key times are held as floats: compare at that precision, so a length equal to the last
    // key's time (0.2 and 0.2) is not taken for a shorter one.
    if (static_cast<float>(clip->length_) < static_cast<float>(last)) {
      Fail(error, where, "'length' is shorter than its last key or event");
      return nullptr;
    }
  }
  return clip;
}

}  // namespace skewers
