// Scene: a set of root objects loaded together. The engine owns its scenes; a scene owns its
// root objects. Scenes are kept in load order; finding by type walks them in that order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/GameObject.h"

namespace skewers {

class PhysicsScene2D;

class Scene {
 public:
  Scene(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  /// The resource path the scene was loaded from; empty for a scene made in code.
  const std::string& path() const { return path_; }
  std::vector<GameObject*> GetRootGameObjects() const;
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  /// The scene's own 2D physics world, or null when its bodies live in the engine's default
  /// world. Physics2D sets it (CreateLocalPhysics); the persistent scene's slot holds the default
  /// world. It is freed with the scene, after the scene's objects.
  std::shared_ptr<PhysicsScene2D>& localPhysics2D() { return localPhysics2D_; }

 private:
  friend class GameObject;
  friend class Transform;
  friend class Engine;
  friend struct ComponentAccess;

  std::string name_;
  std::string path_;
  std::shared_ptr<PhysicsScene2D> localPhysics2D_;  // declared before roots_: outlives them
  std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace skewers
