// SpriteMesh: one look of a figure made of parts — the sprite each part wears.
//
// Our engine has no skinned sprite meshes. A figure is a tree of sprite renderers, one per part
// (head, body, arms, legs), posed by its animator; a look names, for each kind of part, the
// sprite that part shows. A SpriteMeshInstance on the figure swaps those sprites to change the
// look (see SpriteMeshInstance.h and docs/scene.md). Two renderers of one kind of part (the left
// and the right arm) wear the same sprite.
//
// Template form (a record, usually inside a list of looks):
//   { "name": "chef", "parts": [ { "part": "head", "sprite": "sprites/customer/chef-head" }, ... ] }
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Reflect.h"

namespace skewers {

/// The sprite one kind of part wears in a look.
struct SpriteMeshPart {
  /// The kind of part ("head", "arm"), matched exactly against the instance's parts.
  std::string part;
  /// Resource path of the sprite.
  std::string sprite;

  void Reflect(Reflector& r) {
    r.Field("part", part);
    r.Asset("sprite", sprite, "Sprite");
  }
};

/// A look: a name for messages and the sprite of each kind of part.
struct SpriteMesh {
  std::string name;
  std::vector<SpriteMeshPart> parts;

  /// The sprite path the look gives `part`, or null when it gives that part none (the first
  /// entry wins when a part is listed twice).
  const std::string* SpriteOf(std::string_view part) const {
    for (const SpriteMeshPart& p : parts)
      if (p.part == part) return &p.sprite;
    return nullptr;
  }

  void Reflect(Reflector& r) {
    r.Field("name", name);
    r.Field("parts", parts);
  }
};

}  // namespace skewers
