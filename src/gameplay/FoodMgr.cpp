/*
 * Supplies the level with foods and carries out throws. LoadFoods turns the food type table into
 * inactive prototypes whose list position is the type number, and NewFood copies one of them,
 * gives it a collider traced from its sprite and hangs it on a rope. NextFood feeds NewFood from
 * foodToNew, which holds the types still to come, while ThrowFood releases the food nearest a
 * point and asks for the next one after a delay. canThrow turns further throws away until that
 * sequence is over. Start must come first, since it subscribes to the level events and loads the
 * prototypes.
 */
#include "gameplay/FoodMgr.h"

#include <cfloat>
#include <string>

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "data/Log.h"
#include "gameplay/Food.h"
#include "gameplay/FoodJoint.h"
#include "gameplay/Level.h"
#include "gameplay/LevelMgr.h"
#include "gameplay/OrderIntPair.h"
#include "platform/animation/Animator.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/ImageOutline.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "services/AudioMgr.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(FoodMgr);

namespace {

constexpr std::string_view kAppearSound = "食物出现";
constexpr std::string_view kAppearSound2 = "5食物出现1";
/// The outline is traced from the sprite drawn at this many times its natural size, so that the
/// simplification (within a pixel) stays within half a pixel of the sprite as shown.
constexpr float kOutlineRasterScale = 2.0f;

// Type 3 named "x" gives foods/3-x; the number in the path is the type's place in the table.
std::string FoodPath(std::size_t type, const std::string& name) {
  return "foods/" + std::to_string(type) + "-" + name;
}

void Fire(std::string_view key) {
  DelegateMgr* bus = nullptr;
  if (Game::GetMgr(bus)) bus->FireAction(key);
}

void PlayEffect(std::string_view key) {
  AudioMgr* audio = nullptr;
  if (Game::GetMgr(audio)) audio->TryPlay(key, true, 1, 1, false);
}

/// The outlines of the opaque part of `sprite` in the sprite's local units (its pivot at the
/// origin); empty when it has none.
std::vector<std::vector<Vector2>> SpriteOutline(const Sprite& sprite) {
  SurfacePtr pixels = sprite.Rasterize(kOutlineRasterScale);
  if (!pixels) return {};
  std::vector<std::vector<Vector2>> outlines;
  if (SDL_LockSurface(pixels.get()) != 0) return {};
  // The traced image's rows must be tightly packed RGBA.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(pixels->w) * static_cast<std::size_t>(pixels->h) * 4);
  for (int y = 0; y < pixels->h; ++y) {
    // Surface rows are pitch bytes apart, which can be more than w * 4, so each row is copied on
    // its own and its padding dropped.
    const auto* row = static_cast<const std::uint8_t*>(pixels->pixels) + static_cast<std::ptrdiff_t>(y) * pixels->pitch;
    std::copy(row, row + static_cast<std::ptrdiff_t>(pixels->w) * 4,
              rgba.begin() + static_cast<std::ptrdiff_t>(y) * pixels->w * 4);
  }
  SDL_UnlockSurface(pixels.get());
  const float scaleX = static_cast<float>(pixels->w) / static_cast<float>(sprite.width());
  const float scaleY = static_cast<float>(pixels->h) / static_cast<float>(sprite.height());
  for (std::vector<Vector2>& loop : ImageOutline::Trace(rgba.data(), pixels->w, pixels->h)) {
    for (Vector2& p : loop) {
      // Back to sprite pixels, then relative to the pivot, then to units. With scaleX 2, width
      // 100, pivot 0.5 and 100 pixels per unit, a traced x of 150 becomes (75 - 50) / 100 = 0.25.
      p.x = (p.x / scaleX - sprite.pivot().x * static_cast<float>(sprite.width())) / sprite.pixelsPerUnit();
      p.y = (p.y / scaleY - sprite.pivot().y * static_cast<float>(sprite.height())) / sprite.pixelsPerUnit();
    }
    outlines.push_back(std::move(loop));
  }
  return outlines;
}

/// A rectangle of `size` around the origin.
std::vector<std::vector<Vector2>> Box(Vector2 size) {
  const float x = size.x / 2, y = size.y / 2;
  return {{{-x, -y}, {x, -y}, {x, y}, {-x, y}}};
}

/// Points the first reference field named "target" of `follower`'s components that takes a
/// Transform at `target`. (The follower effect's component belongs to the presentation, which
/// this folder may not name: its designer-facing field is what the supply knows.)
void SetFollowerTarget(GameObject& follower, Transform& target) {
  class TargetSetter final : public Reflector {
   public:
    explicit TargetSetter(Transform& t) : target_(t) {}
    void Visit(const FieldInfo& info, FieldValue value) override {
      if (done || info.name != "target") return;
      // A "target" field that refuses a Transform leaves done false, so the search goes on with
      // the next field or component.
      if (auto* ref = std::get_if<ComponentRefField*>(&value)) done = (*ref)->Set(&target_);
    }
    bool done = false;

   private:
    Transform& target_;
  };
  TargetSetter setter(target);
  follower.VisitTree(true, [&](const GameObject& go) {
    for (const auto& c : go.components()) {
      if (setter.done) return false;
      c->Reflect(setter);
    }
    return !setter.done;
  });
}

}  // namespace

// ---- start-up -------------------------------------------------------------------------------

void FoodMgr::Start() {
  DelegateMgr* bus = nullptr;
  if (Game::GetMgr(bus)) {
    bus->SubAcion(this, [this] { OnStart(); }, AllEvent::Start);
    bus->SubAcion(this, [this] { CompleteOneOrder(); }, AllEvent::CompleteOneOrder);
  }
  levelMgr = Game::GetMgr<LevelMgr>();
  LoadFoods();
  if (!followerTemplate.empty()) {
    follower = Resources::Load<Template>(followerTemplate);
    if (!follower) Log::Error("FoodMgr: no follower effect at " + followerTemplate + "; new foods appear without it");
  }
}

// Rebuilds the per-type data from nothing, so a repeated call drops the old prototypes and traced
// outlines. foodTemplates, outlineSources and spriteList get one entry for each row of the table,
// failed rows included, because the type number is the index into them; dict holds only the types
// that loaded.
void FoodMgr::LoadFoods() {
  try {
    OrderIntPair::Init();
  } catch (const std::exception& e) {
    Log::Error(std::string("FoodMgr: the food type table is broken: ") + e.what());
  }
  if (prototypes) Object::DestroyImmediate(prototypes.Get());
  GameObject& holder = GameObject::Create("Food templates", gameObject().scene());
  holder.transform().SetParent(&transform(), false);
  holder.SetActive(false);  // the prototypes below never wake, move or draw
  prototypes = holder;

  foodTemplates.clear();
  dict.clear();
  outlines.clear();
  outlineSources.clear();
  spriteList.clear();
  const auto& names = OrderIntPair::keyValuePairs;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string path = FoodPath(i, names[i].first);
    const auto type = static_cast<std::int32_t>(i);
    std::string error;
    std::shared_ptr<Template> t = Resources::TryLoad<Template>(path, error);
    GameObject* made = t ? Instantiate(*t, &holder.transform()) : nullptr;
    Food* food = made ? made->GetComponent<Food>() : nullptr;
    if (!food) {
      if (made) Log::Error(path + ": the template has no Food component");
      else Log::Error(path + ": " + error);  // the path, then why it gives no template
      if (made) Object::DestroyImmediate(made);
      foodTemplates.emplace_back();  // the empty place keeps every later type on its own number
      outlineSources.emplace_back();
    } else {
      // NewFood gives its copies a collider made from the traced outline, so the template's own
      // ones are removed here; left in, a spawned food would carry both shapes.
      for (PolygonCollider2D* col : made->GetComponents<PolygonCollider2D>()) Object::DestroyImmediate(col);
      food->orderType = type;
      foodTemplates.emplace_back(food);
      dict[type] = food;
      SpriteRenderer* renderer = made->GetComponent<SpriteRenderer>();
      outlineSources.push_back({true, path, renderer ? renderer->sprite() : nullptr});
    }
    std::string iconError;
    spriteList.push_back(Resources::TryLoad<Sprite>("foods/Img/" + std::to_string(i) + "-" + names[i].first, iconError));
  }
}

const std::vector<std::vector<Vector2>>& FoodMgr::OutlineOf(std::int32_t type) const {
  static const std::vector<std::vector<Vector2>> kNone;
  if (type < 0 || static_cast<std::size_t>(type) >= outlineSources.size()) return kNone;
  const auto index = static_cast<std::size_t>(type);
  const OutlineSource& source = outlineSources[index];
  if (!source.food) return kNone;
  // Sized for all types before the first entry is filled, so tracing another type does not move
  // the entries; a returned reference holds until LoadFoods clears the list.
  if (outlines.size() < outlineSources.size()) outlines.resize(outlineSources.size());
  std::optional<std::vector<std::vector<Vector2>>>& traced = outlines[index];
  if (!traced) {
    // Tracing draws the sprite: done for a type when a food of it first needs its collider
    // rather than for every type at start-up.
    std::vector<std::vector<Vector2>> outline;
    if (source.sprite) outline = SpriteOutline(*source.sprite);
    if (outline.empty()) {
      const Vector2 size = source.sprite ? source.sprite->size() : Vector2{0.5f, 0.5f};
      Log::Error(source.path + ": its sprite has no opaque outline; the food gets a box of " + std::to_string(size.x) +
                 " x " + std::to_string(size.y) + " as its collider");
      outline = Box(size);
    }
    traced = std::move(outline);
  }
  return *traced;
}

// ---- the level ------------------------------------------------------------------------------

Level* FoodMgr::Curlevel() const {
  const LevelMgr* loader = levelMgr.Get();
  return loader ? loader->curLevel.Get() : nullptr;
}

FoodJoint* FoodMgr::foodJoint() const {
  Level* level = Curlevel();
  return level ? level->curFoodJoint() : nullptr;
}

// Takes types from the back of the level's rndList and has the level refill it once it is used up,
// so SetRndList must leave at least one entry. Without a level or without shown orders the answer
// is 0, which is an ordinary type number too.
std::int32_t FoodMgr::DrawType() {
  Level* level = Curlevel();
  if (!level || level->allShowedOrderList.empty()) return 0;
  if (level->rndList.empty()) level->SetRndList();
  const std::int32_t a = level->rndList.back();
  level->rndList.pop_back();
  return a;
}

void FoodMgr::NewLevel() {
  foodToNew.clear();
  foodToNew.push_back(DrawType());
  Fire(AllEvent::NextFoods);
}

void FoodMgr::CompleteOneOrder() { NewLevel(); }

void FoodMgr::NextFood() {
  Level* level = Curlevel();
  if (!level) return;
  // One occupied start anchor is enough to hold back the supply, so no second food is spawned
  // while one still hangs there.
  for (const Ref<FoodJoint>& anchor : level->startList) {
    const FoodJoint* j = anchor.Get();
    const DistanceJoint2D* rope = j ? j->fJoint.Get() : nullptr;
    if (rope && rope->connectedBody()) return;
  }
  std::int32_t type = 0;
  if (!foodToNew.empty()) {
    type = foodToNew.front();
    foodToNew.erase(foodToNew.begin());
  } else {
    type = DrawType();
  }
  // The successor is drawn before the spawn so that one type stays waiting: with foodToNew at {2}
  // and a draw of 5, type 2 is spawned and the list becomes {5}.
  foodToNew.push_back(DrawType());
  NewFood(type);
}

Task<> FoodMgr::NewFood(std::int32_t type) {
  const bool known = type >= 0 && static_cast<std::size_t>(type) < foodTemplates.size();
  if (!known || !foodTemplates[static_cast<std::size_t>(type)]) {
    const auto& names = OrderIntPair::keyValuePairs;
    const std::string path = type >= 0 && static_cast<std::size_t>(type) < names.size()
                                 ? FoodPath(static_cast<std::size_t>(type), names[static_cast<std::size_t>(type)].first)
                                 : "foods/" + std::to_string(type) + "-?";
    Log::Error("FoodMgr: no food template for type " + std::to_string(type) + " (" + path + "); no food is spawned");
    co_return;
  }
  Ref<Level> level = Curlevel();
  FoodJoint* anchor = level ? level->curFoodJoint() : nullptr;
  if (!anchor) co_return;
  const Ref<FoodJoint> rope = anchor;
  // Anchor and position are read before the first wait, because a caller such as OnStart moves the
  // level on to its next anchor right after asking for a food.
  const Vector3 pos = anchor->curFoodPos();
  Ref<GameObject> effect;
  if (follower) effect = Instantiate(*follower, pos, 0, &level->transform());
  PlayEffect(kAppearSound);
  PlayEffect(kAppearSound2);

  co_await Delay(kSpawnDelayMs);
  Food* prototype = foodTemplates[static_cast<std::size_t>(type)].Get();
  // The level or the prototype may have gone during the wait, so both are tested again before
  // copying.
  if (!level || !prototype) co_return;
  GameObject* made = Instantiate(prototype->gameObject(), pos, 0, &level->transform());
  Food* food = made ? made->GetComponent<Food>() : nullptr;
  if (!food) co_return;
  if (GameObject* e = effect.Get()) SetFollowerTarget(*e, food->transform());
  food->gameObject().AddComponent<PolygonCollider2D>().SetPaths(OutlineOf(type));
  // Marked as hanging before the rope takes it: until AddFood runs a frame later, the flag keeps
  // the rest test and the catch radii off the food.
  food->isCentered = true;
  curFood = food;
  if (Animator* anim = food->anim.Get()) anim->Play("Show");

  // The food hangs on the anchor whose spawn point it appeared at. (The current anchor moves on
  // during the wait; hanging the food on that next anchor would yank it across the level on a
  // rope far shorter than the distance.)
  const Ref<Food> spawned = food;
  co_await NextFrame();
  if (spawned && rope) {
    rope->AddFood(*spawned.Get());
    Fire(AllEvent::NextFoods);
  }
  co_await Delay(kFollowerLifeMs);
  // The effect sits below the level object, so it may already be gone with it; the reference is
  // then empty.
  if (GameObject* e = effect.Get()) Game::DestroySceneObject(e->transform());
}

Task<> FoodMgr::ThrowFood(Vector3 p) {
  if (!canThrow) co_return;
  Ref<Level> level = Curlevel();
  if (!level) co_return;
  // The current anchor is only the fallback for when no rope in the list holds a food. Otherwise
  // the nearest held food wins: one at distance 1.0 beats one at 2.5, and of two equal distances
  // the earlier anchor in the list stays.
  FoodJoint* best = level->curFoodJoint();
  float bestDistance = FLT_MAX;
  for (const Ref<FoodJoint>& anchor : level->foodJointList) {
    FoodJoint* j = anchor.Get();
    const DistanceJoint2D* rope = j ? j->fJoint.Get() : nullptr;
    const Rigidbody2D* held = rope ? rope->connectedBody() : nullptr;
    if (!held) continue;
    const Vector3 at = held->transform().position();
    const float m = Vector2::Distance({p.x, p.y}, {at.x, at.y});
    if (bestDistance > m) {
      best = j;
      bestDistance = m;
    }
  }
  curFood.Reset();
  if (best) best->ThrowFood();
  // Cleared before the first wait, so a second call during the delays returns at the top. It is
  // set again at the end whether or not the level is still there.
  canThrow = false;

  co_await Delay(kNextFoodDelayMs);
  NextFood();
  if (level) ++level->ana_foodCount;
  co_await Delay(kThrowReadyDelayMs);
  canThrow = true;
  if (level) level->NextJointIndex();
}

Task<> FoodMgr::OnStart() {
  co_await Delay(kStartDelayMs);
  // The order matters: NewLevel puts one type in the list, NextFood spawns it and draws its
  // successor, and only then does the level move on to its next anchor.
  NewLevel();
  NextFood();
  if (Level* level = Curlevel()) level->NextJointIndex();
  canThrow = true;
}

void FoodMgr::Reflect(Reflector& r) {
  MonoSingleton::Reflect(r);
  r.Field("foodColor", foodColor);
  r.Asset("followerTemplate", followerTemplate, "Template");
}

}  // namespace skewers
