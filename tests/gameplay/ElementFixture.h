// Shared pieces of the level element suites: the game's own element templates, foods made in
// code (a small square body tagged as food) so the suites depend on no food template, and the
// event bus from the gameplay fixture.
#pragma once

#include <string>

#include "GameplayFixture.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Template.h"

namespace skewers::testing {

class ElementTest : public GameplayTest {
 protected:
  ElementTest() { Resources::SetAssetRoot(SKEWERS_ASSET_DIR); }

  /// The element template at `path` placed at `position`, turned by `rotation` degrees.
  GameObject& Place(const std::string& path, Vector2 position, float rotation = 0) {
    auto t = Require(Resources::Load<Template>(path), "the element template " + path);
    return *Require(Instantiate(*t, Vector3{position.x, position.y, 0}, rotation), "an instance of " + path);
  }

  /// A free 0.3-unit food at `position` moving at `velocity`; `gravity` scales the world's.
  Food& MakeFood(Vector2 position, Vector2 velocity = {}, float gravity = 1, const std::string& name = "Food") {
    GameObject& go = GameObject::Create(name);
    go.SetTag(std::string(Food::kTag));
    go.transform().SetPosition(position);
    auto& rb = go.AddComponent<Rigidbody2D>();
    rb.SetGravityScale(gravity);
    rb.SetVelocity(velocity);
    go.AddComponent<PolygonCollider2D>().SetPoints({{-0.15f, -0.15f}, {0.15f, -0.15f}, {0.15f, 0.15f}, {-0.15f, 0.15f}});
    return go.AddComponent<Food>();
  }

  static Vector2 VelocityOf(const Food& food) { return food.gameObject().GetComponent<Rigidbody2D>()->velocity(); }
  static Vector2 PositionOf(const Food& food) {
    const Vector3 p = food.transform().position();
    return {p.x, p.y};
  }
};

}  // namespace skewers::testing
