// Scene: a set of root objects loaded together. The engine owns its scenes; a scene owns its
// root objects. Scenes are kept in load order; finding by type walks them in that order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/GameObject.h"

namespace skewers {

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

 private:
  friend class GameObject;
  friend class Transform;
  friend class Engine;
  friend struct ComponentAccess;

  std::string name_;
  std::string path_;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace skewers
