// Finding a scene object by the names on the way down to it, as a test names a window's parts:
//
//   GameObject* close = FindBelow(window.gameObject(), "Panel/Close");
#pragma once

#include <string_view>

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace skewers::testing {

/// The object at `path` ("Panel/Continue", child names split by '/') below `root`: at each step
/// the last child of that name. `root` itself for an empty path; null when a step is missing.
inline GameObject* FindBelow(GameObject& root, std::string_view path) {
  GameObject* at = &root;
  while (at && !path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    GameObject* next = nullptr;
    for (const auto& child : at->children())
      if (child->name() == name) next = child.get();
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return at;
}

}  // namespace skewers::testing
