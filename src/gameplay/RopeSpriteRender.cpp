// The rope sprite hangs down from its object, so turning it toward a point is turning its
// local downward axis toward that point: the unsigned angle a of the direction against +x
// gives a + 90 for points above, and 180 - (a + 90) for points level or below.
#include "gameplay/RopeSpriteRender.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/render/SpriteRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(RopeSpriteRender);

namespace {

/// The unsigned angle (degrees, 0..180) between +x and `v`; 0 for a vector too short to have
/// a direction, so a target right on the sprite's object turns it to a defined angle.
float AngleFromRight(Vector2 v) {
  const float length = v.Length();
  if (length < 1e-15f) return 0;
  const float cosine = std::clamp(v.x / length, -1.0f, 1.0f);
  return std::acos(cosine) * 180.0f / std::numbers::pi_v<float>;
}

}  // namespace

void RopeSpriteRender::Update() {
  if (target && spriteRenderer) ChangeTarget(target->position());
}

void RopeSpriteRender::ChangeTarget(Vector3 p) {
  const Vector2 v = (p - transform().position()).xy();
  const float a = AngleFromRight(v);
  transform().SetRotation(v.y > 0 ? a + 90 : 180 - (a + 90));
  // The size is in the object's own units: divided by its scale in the world, not only its own,
  // so the sprite still ends at the target inside a scaled level. At no scale at all (a level
  // growing in from nothing) there is nothing to draw.
  const float scale = transform().lossyScale().x;
  if (SpriteRenderer* r = spriteRenderer.Get())
    r->SetSize({kWidth, std::abs(scale) > 1e-6f ? v.Length() / scale : 0.0f});
}

void RopeSpriteRender::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("spriteRenderer", spriteRenderer);
  r.Field("target", target);
}

}  // namespace skewers
