/*
 * Turns the JSON text of a controller into an AnimatorController, or into null and one message
 * naming the place of the first mistake. The sections are read in the order triggers, clips,
 * states, default state, transitions, because each later one is checked against names gathered by
 * the earlier ones. Names are resolved while loading: states point straight at their clips, and
 * transitions hold state indices. A loader registered with Resources runs the same parser for
 * files loaded by path, and the lookups at the end serve both the parser and callers.
 */
#include "platform/animation/AnimatorController.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/animation/Animator.h"
#include "platform/base/JsonText.h"
#include "platform/scene/Resources.h"

namespace skewers {

using nlohmann::json;

namespace {

// The initializer runs for its side effect, registering the loader during static initialization.
// The loader hands on the file's resource path, which a direct call to Parse leaves empty by
// default.
const bool kRegistered = [] {
  Resources::RegisterKind<AnimatorController>(
      "AnimatorController", {".json"},
      [](const AssetFile& file, std::string& error) -> std::shared_ptr<AnimatorController> {
        return AnimatorController::Parse(file.bytes, file.fileName, error, file.path);
      });
  return true;
}();

// Refers to the caller's error string rather than owning one, so a message written here is already
// in place when Parse returns null.
struct Reader {
  std::string source;
  std::string& error;

  // Returns false in every case, so a check can report and fail in one return statement. An empty
  // `where` drops its colon too: "AnimatorController error in a.json: the file holds one object".
  bool Fail(std::string_view where, const std::string& what) {
    error = "AnimatorController error in " + source + ": " + std::string(where) + (where.empty() ? "" : ": ") + what;
    return false;
  }
  bool OnlyKeys(const json& object, std::initializer_list<std::string_view> allowed, std::string_view where) {
    for (auto it = object.begin(); it != object.end(); ++it) {
      const std::string& key = it.key();
      // Keys starting with '_' are accepted with whatever value they hold, so a file can carry
      // notes.
      if (!key.empty() && key[0] == '_') continue;
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
        return Fail(where, "unknown key '" + JsonText::Prefix(key) + "'");
    }
    return true;
  }
  // A missing optional key counts as success and leaves `out` as it was; a key that is present
  // must be a string even when it is optional.
  bool Text(const json& object, const char* key, std::string_view where, std::string& out, bool required) {
    if (!object.contains(key)) return required ? Fail(where, std::string("'") + key + "' (a text) is missing") : true;
    if (!object[key].is_string()) return Fail(where, std::string("'") + key + "' is a text");
    out = object[key].get<std::string>();
    return true;
  }
};

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::Parse(std::string_view jsonText, std::string source,
                                                              std::string& error, std::string path) {
  (void)kRegistered;
  Reader r{source, error};
  json root;
  JsonText::Fault fault;
  if (!JsonText::Parse(jsonText, root, fault)) {
    r.Fail("", fault.Text());
    return nullptr;
  }
  if (!root.is_object()) {
    r.Fail("", "the file holds one object");
    return nullptr;
  }
  if (!r.OnlyKeys(root, {"defaultState", "triggers", "clips", "states", "transitions"}, "")) return nullptr;

  auto c = std::shared_ptr<AnimatorController>(new AnimatorController());
  // Copied, not moved: `source` is still needed for the clip messages below.
  c->source_ = source;
  c->path_ = std::move(path);

  if (root.contains("triggers")) {
    if (!root["triggers"].is_array()) {
      r.Fail("triggers", "a list of names");
      return nullptr;
    }
    for (const json& t : root["triggers"]) {
      if (!t.is_string() || t.get<std::string>().empty()) {
        r.Fail("triggers", "a list of names");
        return nullptr;
      }
      c->triggers_.push_back(t.get<std::string>());
    }
  }

  // Holds the clips only while parsing. States share ownership of the ones they name, and the rest
  // are freed on return, yet a faulty clip fails the load even if no state uses it.
  std::map<std::string, std::shared_ptr<const AnimationClip>> clips;
  if (root.contains("clips")) {
    if (!root["clips"].is_object()) {
      r.Fail("clips", "an object of named clips");
      return nullptr;
    }
    for (auto it = root["clips"].begin(); it != root["clips"].end(); ++it) {
      if (!it.key().empty() && it.key()[0] == '_') continue;
      std::string clipError;
      auto clip = AnimationClip::FromJson(it.value(), it.key(), "clips." + it.key(), clipError);
      if (!clip) {
        error = "AnimatorController error in " + source + ": " + clipError;
        return nullptr;
      }
      clips[it.key()] = std::move(clip);
    }
  }

  if (!root.contains("states") || !root["states"].is_array() || root["states"].empty()) {
    r.Fail("states", "the file must list at least one state");
    return nullptr;
  }
  for (std::size_t i = 0; i < root["states"].size(); ++i) {
    const json& s = root["states"][i];
    const std::string where = "states[" + std::to_string(i) + "]";
    if (!s.is_object()) {
      r.Fail(where, "a state is an object");
      return nullptr;
    }
    if (!r.OnlyKeys(s, {"name", "tag", "clip", "speed"}, where)) return nullptr;
    AnimatorState state;
    std::string clipName;
    if (!r.Text(s, "name", where, state.name, true) || !r.Text(s, "tag", where, state.tag, false) ||
        !r.Text(s, "clip", where, clipName, false))
      return nullptr;
    // Searches only the states already stored, so the later of two equal names is the one
    // reported.
    if (c->FindState(state.name) >= 0) {
      r.Fail(where, "a second state named '" + state.name + "'");
      return nullptr;
    }
    // An empty clip name counts as none, and the state keeps a null clip.
    if (!clipName.empty()) {
      auto found = clips.find(clipName);
      if (found == clips.end()) {
        r.Fail(where, "no clip named '" + clipName + "' in 'clips'");
        return nullptr;
      }
      state.clip = found->second;
    }
    if (s.contains("speed")) {
      float speed = 0;
      // Zero is accepted.
      if (!JsonText::ToFloat(s["speed"], speed) || speed < 0) {
        r.Fail(where, "'speed' is a number, not negative, within float range");
        return nullptr;
      }
      state.speed = speed;
    }
    state.shortNameHash = Animator::StringToHash(state.name);
    c->states_.push_back(std::move(state));
  }

  // Without this key the index stays 0, the first state listed, which exists because an empty list
  // was refused above.
  if (root.contains("defaultState")) {
    std::string name;
    if (!r.Text(root, "defaultState", "", name, true)) return nullptr;
    c->defaultState_ = c->FindState(name);
    if (c->defaultState_ < 0) {
      r.Fail("defaultState", "no state named '" + JsonText::Prefix(name) + "'");
      return nullptr;
    }
  }

  std::vector<AnimatorTransition> fromAny, fromState;
  if (root.contains("transitions")) {
    if (!root["transitions"].is_array()) {
      r.Fail("transitions", "a list");
      return nullptr;
    }
    for (std::size_t i = 0; i < root["transitions"].size(); ++i) {
      const json& t = root["transitions"][i];
      const std::string where = "transitions[" + std::to_string(i) + "]";
      if (!t.is_object()) {
        r.Fail(where, "a transition is an object");
        return nullptr;
      }
      if (!r.OnlyKeys(t, {"from", "anyState", "to", "trigger", "exitTime"}, where)) return nullptr;
      AnimatorTransition tr;
      // "anyState": false counts the same as leaving the key out, so such a transition still needs
      // 'from'.
      const bool any = t.contains("anyState") && t["anyState"].is_boolean() && t["anyState"].get<bool>();
      if (t.contains("anyState") && !t["anyState"].is_boolean()) {
        r.Fail(where, "'anyState' is true or false");
        return nullptr;
      }
      std::string from, to;
      // Equal values mean both were given (true, true) or neither was (false, false); exactly one
      // must be present.
      if (any == t.contains("from")) {
        r.Fail(where, "a transition has either 'from' (a state) or \"anyState\": true");
        return nullptr;
      }
      if (!any) {
        if (!r.Text(t, "from", where, from, true)) return nullptr;
        tr.from = c->FindState(from);
        if (tr.from < 0) {
          r.Fail(where, "'from': no state named '" + JsonText::Prefix(from) + "'");
          return nullptr;
        }
      }
      if (!r.Text(t, "to", where, to, true)) return nullptr;
      // All states are stored by now, so a transition may name any of them, including the one it
      // leaves.
      tr.to = c->FindState(to);
      if (tr.to < 0) {
        r.Fail(where, "'to': no state named '" + JsonText::Prefix(to) + "'");
        return nullptr;
      }
      if (!r.Text(t, "trigger", where, tr.trigger, false)) return nullptr;
      if (!tr.trigger.empty() && !c->HasTrigger(tr.trigger)) {
        r.Fail(where, "the trigger '" + tr.trigger + "' is not listed in 'triggers'");
        return nullptr;
      }
      if (t.contains("exitTime")) {
        float exitTime = 0;
        if (!JsonText::ToFloat(t["exitTime"], exitTime) || exitTime < 0) {
          r.Fail(where, "'exitTime' is a normalized time, not negative, within float range");
          return nullptr;
        }
        tr.exitTime = exitTime;
      }
      // A parsed exit time is at least 0, so a negative one can only be the default, meaning none
      // was given; 0 is a real exit time.
      if (tr.trigger.empty() && tr.exitTime < 0) {
        r.Fail(where, "a transition waits for a 'trigger', an 'exitTime' or both");
        return nullptr;
      }
      if (any && tr.trigger.empty()) {
        r.Fail(where, "an any-state transition needs a 'trigger' (an exit time alone would fire every frame)");
        return nullptr;
      }
      (any ? fromAny : fromState).push_back(tr);
    }
  }
  // Any-state transitions go first, and each group keeps its file order: a file listing A (from),
  // B (any), C (from), D (any) gives B, D, A, C. The animator relies on this for priority.
  c->transitions_ = std::move(fromAny);
  c->transitions_.insert(c->transitions_.end(), fromState.begin(), fromState.end());
  return c;
}

int AnimatorController::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

// Returns the first match in file order.
int AnimatorController::FindState(std::int32_t hash) const {
  for (std::size_t i = 0; i < states_.size(); ++i)
    if (states_[i].shortNameHash == hash) return static_cast<int>(i);
  return -1;
}

bool AnimatorController::HasTrigger(std::string_view name) const {
  return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

}  // namespace skewers
