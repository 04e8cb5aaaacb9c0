/*
 * Holds the per-run physics settings (gravity, layer matrix, two switches) and finds the world a
 * call belongs to. Run() reads the settings file on its first use in a run, and the getters and
 * setters here go through it. Queries and Simulate pass straight on to the default world, which
 * defaultPhysicsScene() builds on demand into the persistent scene's slot, adding the two engine
 * systems that step and interpolate it. Local worlds sit in the same kind of slot on their own
 * scenes. The worlds read gravity and layers back from here at each step, so a change needs no
 * notification.
 */
#include "platform/physics/Physics2D.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/base/Debug.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsScene2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Resources.h"
#include "platform/scene/RunStatic.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TextAsset.h"
#include "platform/tasks/Time.h"

namespace skewers {
namespace {

/// The settings file, below the asset root, without extension.
constexpr const char* kSettingsPath = "settings/Physics2D";

/// Physics state of one run of the engine.
struct PhysicsRun {
  bool loaded = false;
  Vector2 gravity{0, -9.81f};
  bool autoSimulation = true;
  bool queriesHitTriggers = true;
  PhysicsLayers layers;
};

PhysicsRun& Run() {
  PhysicsRun& run = RunStatic<PhysicsRun>();
  if (!run.loaded) {
    // Set before the read, so a missing or faulty file is tried and reported once per run instead
    // of at each access.
    run.loaded = true;
    std::string error;
    // No settings file means the defaults: everything collides, standard gravity. A file that
    // is there but cannot be read is named by its path.
    const std::filesystem::path file = Resources::AssetRoot() / (kSettingsPath + std::string(".json"));
    if (auto text = Resources::TryLoad<TextAsset>(kSettingsPath, error)) {
      run.layers.Load(text->text(), file.string(), run.gravity);
    } else {
      std::error_code ec;
      if (std::filesystem::exists(file, ec))
        Debug::LogError("Physics2D settings " + file.string() + ": " + error +
                        "; every layer collides with every other and gravity is the default");
    }
  }
  return run;
}

}  // namespace

namespace physics {

std::string ObjectName(const GameObject& go) {
  std::string path = go.name();
  // Prepends each parent's name on the way up: "Food" under "Level" becomes 'Level/Food'.
  for (const GameObject* g = go.parent(); g; g = g->parent()) path = g->name() + "/" + path;
  return "'" + path + "'";
}

std::string NumberText(float v) {
  char buffer[32];
  // %g keeps six significant digits and switches to exponents for large values: 2.5 gives "2.5",
  // 1e6 gives "1e+06".
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
  return buffer;
}

std::string NumberText(Vector2 v) {
  // Built by appending: GCC 12 reports "(" + string as an overlapping copy (-Wrestrict) in release builds.
  std::string text("(");
  text.append(NumberText(v.x)).append(", ").append(NumberText(v.y)).append(")");
  return text;
}

void LogRefused(const char* who, const GameObject& go, const char* what, const std::string& value,
                const std::string& rule, const char* outcome) {
  Debug::LogError(std::string(who) + ": the " + what + " " + value + " of " + ObjectName(go) + " is " + rule + "; " +
                  outcome);
}

}  // namespace physics

Vector2 Physics2D::gravity() { return Run().gravity; }
void Physics2D::SetGravity(Vector2 g) {
  // The limit holds for each component, not for the length, and a value equal to it is accepted.
  if (!physics::Within(g, kMaxGravity)) {
    Debug::LogError("Physics2D.SetGravity: the gravity " + physics::NumberText(g) + " is not finite or beyond " +
                    physics::NumberText(kMaxGravity) + " units/s2; the gravity is unchanged");
    return;
  }
  Run().gravity = g;
}
bool Physics2D::autoSimulation() { return Run().autoSimulation; }
void Physics2D::SetAutoSimulation(bool on) { Run().autoSimulation = on; }
PhysicsLayers& Physics2D::layers() { return Run().layers; }
bool Physics2D::queriesHitTriggers() { return Run().queriesHitTriggers; }
void Physics2D::SetQueriesHitTriggers(bool hit) { Run().queriesHitTriggers = hit; }

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, LayerMask layerMask) {
  return defaultPhysicsScene().Raycast(origin, direction, distance, layerMask);
}
Collider2D* Physics2D::OverlapPoint(Vector2 point, LayerMask layerMask) {
  return defaultPhysicsScene().OverlapPoint(point, layerMask);
}
Collider2D* Physics2D::OverlapCircle(Vector2 center, float radius, LayerMask layerMask) {
  return defaultPhysicsScene().OverlapCircle(center, radius, layerMask);
}
int Physics2D::OverlapCircleAll(Vector2 center, float radius, std::vector<Collider2D*>& results, LayerMask layerMask) {
  return defaultPhysicsScene().OverlapCircleAll(center, radius, results, layerMask);
}

bool Physics2D::Simulate(float seconds) { return defaultPhysicsScene().Simulate(seconds); }

PhysicsScene2D& Physics2D::defaultPhysicsScene() {
  Engine& engine = Engine::Get();
  // A reference to the scene's own pointer, so the assignment below stores the world there and
  // later calls find it.
  std::shared_ptr<PhysicsScene2D>& slot = engine.PersistentScene().localPhysics2D();
  if (!slot) {
    // The null scene marks the default world; PhysicsScene2D::Holds relies on it for objects whose
    // scene has no world of its own.
    slot = std::make_shared<PhysicsScene2D>(nullptr);
    Run();  // read the settings before the first step
    // The default world lives as long as the engine (with its persistent scene), and so does
    // this system.
    engine.AddSystem(EnginePhase::PhysicsStep, [] {
      // The switch is asked at each fixed step, so the system stays registered while it is off and
      // turning it on again needs nothing more.
      if (Physics2D::autoSimulation()) Physics2D::defaultPhysicsScene().Simulate(Time::fixedDeltaTime());
    });
    // Interpolated bodies are drawn at the fraction of a step the frame's clock has reached.
    engine.AddSystem(EnginePhase::Animation, [] {
      Engine& e = Engine::Get();
      const auto step = static_cast<float>(e.settings().fixedStepNs);
      // With 5 ms accumulated of a 20 ms step, bodies are drawn a quarter of the way from the
      // previous step's placement to the latest one.
      Physics2D::defaultPhysicsScene().Interpolate(static_cast<float>(e.time().fixedAccumulatorNs) / step);
    });
  }
  return *slot;
}

PhysicsScene2D& Physics2D::GetPhysicsScene(Scene& scene) {
  if (scene.localPhysics2D()) return *scene.localPhysics2D();
  return defaultPhysicsScene();
}

PhysicsScene2D& Physics2D::CreateLocalPhysics(Scene& scene) {
  // The persistent scene's slot is the default world's place; a world made here with a scene
  // pointer would no longer count as the default in Holds.
  if (&scene == &Engine::Get().PersistentScene()) return defaultPhysicsScene();
  if (!scene.localPhysics2D()) {
    Run();
    scene.localPhysics2D() = std::make_shared<PhysicsScene2D>(&scene);
  }
  return *scene.localPhysics2D();
}

PhysicsScene2D& Physics2D::WorldOf(const GameObject& go) {
  Scene* scene = go.scene();
  // An object without a scene falls through to the default world, matching what Holds answers for
  // it.
  if (scene && scene->localPhysics2D()) return *scene->localPhysics2D();
  return defaultPhysicsScene();
}

}  // namespace skewers
