// FoodMgr: the food supply — one food template and one icon per food type, which type comes
// next, the spawning of each new food on the current rope anchor, and the player's throws.
//
// At start-up it loads, for every food type number i named n in the food type table, the food
// template "foods/{i}-{n}" and the icon "foods/Img/{i}-{n}". A template that is missing keeps an
// empty place, so every other type keeps its number; a spawn of that type logs an error and
// spawns nothing. A food's collider is made from its sprite's opaque outline (traced once per
// type at start-up, added to every food as it is spawned).
//
// During a level the next type is drawn from the level's shuffled list of wanted types (type 0
// when no order is open) and kept in a one-entry preview queue. 700 ms after "游戏开始" the first
// food comes: its follower effect and the two appearance sounds at once at the current spawn
// point, the food itself 200 ms later, hung one frame after that on the rope of that spawn point. A tap
// (ThrowFood, a world point) lets go of the hanging food nearest to it; the next throw is
// accepted 1000 ms later, and 800 ms after a throw the next food comes, unless a start anchor
// still holds one. Every wait runs on the engine's frame clock.
//
// Scene settings: "foodColor" (one colour per food type, for the next-food preview) and
// "followerTemplate" (the template of the effect that follows a new food for its first second).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/base/Math.h"
#include "platform/tasks/Task.h"

namespace skewers {

class Food;
class FoodJoint;
class Level;
class LevelMgr;
class Sprite;
class Template;

class FoodMgr : public MonoSingleton<FoodMgr> {
  SKEWERS_TYPE(FoodMgr, MonoSingleton<FoodMgr>, "Pellow.Gameplay.FoodMgr")

 public:
  /// Waits of the supply (ms, engine frame clock).
  static constexpr std::int64_t kStartDelayMs = 700;
  static constexpr std::int64_t kSpawnDelayMs = 200;
  static constexpr std::int64_t kFollowerLifeMs = 800;
  static constexpr std::int64_t kNextFoodDelayMs = 800;
  static constexpr std::int64_t kThrowReadyDelayMs = 200;

  /// The food templates by type number: live, inactive prototypes under this manager's object,
  /// without colliders. An empty entry for a type whose template is missing.
  std::vector<Ref<Food>> foodTemplates;
  /// The same by type number (filled, not read).
  std::map<std::int32_t, Ref<Food>> dict;
  /// The icon of each type by type number; null for a missing icon.
  std::vector<std::shared_ptr<Sprite>> spriteList;
  /// A colour per food type (scene setting).
  std::vector<Color> foodColor;
  /// Resource path of the follower effect's template (scene setting); empty for none.
  std::string followerTemplate;
  /// The food most recently spawned; cleared by a throw.
  Ref<Food> curFood;
  /// The upcoming food types; one entry between spawns.
  std::vector<std::int32_t> foodToNew;

  /// The level now loaded (LevelMgr::curLevel), or none.
  Level* Curlevel() const;
  /// That level's current start anchor, or none.
  FoodJoint* foodJoint() const;
  /// True while a tap is accepted.
  bool canThrowNow() const { return canThrow; }
  /// The outlines a food of `type` gets as its collider (local units); empty when unknown.
  /// Traced from the food's sprite when first asked for (its first spawn), not at start-up.
  const std::vector<std::vector<Vector2>>& OutlineOf(std::int32_t type) const;

  /// Lets go of the hanging food nearest to world point `p` (x and y count; z is ignored). A
  /// tap while throws are not accepted is ignored.
  Task<> ThrowFood(Vector3 p);
  /// Spawns the queued type unless a start anchor still holds a food.
  void NextFood();
  /// Spawns one food of `type` at the current anchor.
  Task<> NewFood(std::int32_t type);
  /// Draws the upcoming type again (it loads no level).
  void NewLevel();
  /// Handler of "完成一个订单": NewLevel.
  void CompleteOneOrder();
  /// Handler of "游戏开始": starts the supply of the level.
  Task<> OnStart();

  /// Subscribes, loads the templates, the icons and the follower template.
  void Start() override;
  void Reflect(Reflector& r) override;

 private:
  std::int32_t DrawType();
  void LoadFoods();

  bool canThrow = false;
  Ref<LevelMgr> levelMgr;
  Ref<GameObject> prototypes;
  /// Per type: what its outline is traced from (a food with no template has none), and the
  /// outline once traced.
  struct OutlineSource {
    bool food = false;
    std::string path;
    std::shared_ptr<Sprite> sprite;
  };
  std::vector<OutlineSource> outlineSources;
  mutable std::vector<std::optional<std::vector<std::vector<Vector2>>>> outlines;
  std::shared_ptr<Template> follower;
};

}  // namespace skewers
