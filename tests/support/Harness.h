// Test harness: a fresh engine on the virtual clock per test, with log capture.
//
//   TEST_F(EngineTest, Something) { RunFrames(3); RunFor(2000); EXPECT_TRUE(log.Has("...")); }
//
// Lifecycle order is checked with a Recorder: it writes "<name>.<Hook>" to the fixture's
// `trace` for every hook it receives, so a test states the expected order as a list.
// MarkFrames() adds a "frame N" line at the start of every frame.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/tasks/Time.h"

namespace skewers::testing {

/// A component that writes "<name>.<Hook>" to a trace for each lifecycle hook it receives,
/// then runs the action set for that hook, if any. FixedUpdate is written only when
/// `recordFixedUpdate` is set (a frame at 60 fps holds zero or one step, which is noise in
/// most orders). The trace is owned by the test and must outlive the engine.
class Recorder : public Component {
  SKEWERS_TYPE(Recorder, Component, "Tests.Recorder")

 public:
  using Action = std::function<void(Recorder&)>;

  Recorder(std::vector<std::string>& trace, std::string name, int priority = 0)
      : trace_(&trace), name_(std::move(name)), priority_(priority) {}

  int UpdatePriority() const override { return priority_; }
  const std::string& name() const { return name_; }

  /// Runs `action` each time `hook` ("Update", "OnDestroy", ...) is received, after writing it.
  Recorder& On(const std::string& hook, Action action) {
    actions_[hook] = std::move(action);
    return *this;
  }

  bool recordFixedUpdate = false;

  void Awake() override { Hook("Awake"); }
  void OnEnable() override { Hook("OnEnable"); }
  void Start() override { Hook("Start"); }
  void FixedUpdate() override {
    if (recordFixedUpdate) Hook("FixedUpdate");
  }
  void Update() override { Hook("Update"); }
  void LateUpdate() override { Hook("LateUpdate"); }
  void OnDisable() override { Hook("OnDisable"); }
  void OnDestroy() override { Hook("OnDestroy"); }
  void OnApplicationPause(bool paused) override {
    Hook(paused ? "OnApplicationPause(true)" : "OnApplicationPause(false)");
  }
  void OnApplicationQuit() override { Hook("OnApplicationQuit"); }

 private:
  void Hook(const std::string& hook) {
    trace_->push_back(name_ + "." + hook);
    if (auto it = actions_.find(hook); it != actions_.end()) {
      Action action = it->second;  // the action may replace itself
      action(*this);
    }
  }

  std::vector<std::string>* trace_;
  std::string name_;
  int priority_;
  std::map<std::string, Action> actions_;
};

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : engine(std::make_unique<Engine>()) {}

  void RunFrames(int n) { engine->RunFrames(n); }
  void RunFor(double ms) { engine->RunFor(ms); }
  /// Ends the run now: every scene is destroyed (hooks run), every routine ended.
  void ShutDown() { engine.reset(); }
  /// Ends the run and starts a fresh engine with `settings` (the old one goes first: only one
  /// engine is current at a time).
  void Restart(EngineSettings settings) {
    engine.reset();
    engine = std::make_unique<Engine>(settings);
  }

  /// Adds a Recorder writing to `trace`.
  Recorder& AddRecorder(GameObject& go, std::string name, int priority = 0) {
    return go.AddComponent<Recorder>(trace, std::move(name), priority);
  }
  /// A new root object named `name` with a Recorder of the same name.
  GameObject& CreateRecorded(const std::string& name, int priority = 0) {
    GameObject& go = GameObject::Create(name);
    AddRecorder(go, name, priority);
    return go;
  }
  /// A new object named `name` under `parent`, with a Recorder of the same name.
  GameObject& CreateRecordedChild(GameObject& parent, const std::string& name, int priority = 0) {
    GameObject& go = GameObject::Create(name, parent.scene());
    go.transform().SetParent(&parent.transform(), false);
    AddRecorder(go, name, priority);
    return go;
  }
  /// Writes "frame N" to the trace at the start of every frame from now on.
  void MarkFrames() {
    engine->AddSystem(EnginePhase::Input, [this] { trace.push_back("frame " + std::to_string(Time::frameCount())); });
  }

  LogCapture log;
  std::vector<std::string> trace;  // declared before the engine: its teardown still writes here
  std::unique_ptr<Engine> engine;
};

}  // namespace skewers::testing
