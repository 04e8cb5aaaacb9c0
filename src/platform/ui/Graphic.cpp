/*
 * Gives drawable elements their shared base: a rectangle found or added on demand, a pointer test
 * against it, the blended colour, and a textured quad placed by the object's world matrix.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>

#include "platform/render/RenderContext.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace skewers {

RectTransform& Graphic::rectTransform() {
  // The component search runs only while the cached reference yields null.
  if (RectTransform* r = rect_.Get()) return *r;
  RectTransform* r = GetComponent<RectTransform>();
  if (!r) r = &gameObject().AddComponent<RectTransform>();
  rect_ = r;
  return *r;
}

Canvas* Graphic::canvas() const { return Canvas::CanvasOf(gameObject()); }

bool Graphic::Raycast(Vector3 world) { return rectTransform().ContainsWorldPoint(world); }

void Graphic::Awake() { rectTransform(); }

Color Graphic::DrawColor(float alpha) const {
  auto c = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  // Clamping follows the product: 0.8 alpha, 0.5 tint and 0.5 group alpha give 0.2, while 0.5
  // times a tint of 3 stops at 1.
  return {c(color_.r * tint_.r), c(color_.g * tint_.g), c(color_.b * tint_.b), c(color_.a * tint_.a * alpha)};
}

void Graphic::DrawLocalQuad(RenderContext& context, SDL_Texture* texture, float x0, float y0, float x1, float y1,
                            float u0, float v0, float u1, float v1, Color color) const {
  const Transform::Affine m = transform().WorldMatrix();
  // Corners are given in local units at z 0, and all four share one colour.
  auto corner = [&](float x, float y, float u, float v) { return WorldVertex{m.Apply({x, y, 0}), {u, v}, color}; };
  // v runs down the image: the bottom edge (y0) shows v1.
  context.DrawQuad(texture, corner(x0, y0, u0, v1), corner(x1, y0, u1, v1), corner(x1, y1, u1, v0),
                   corner(x0, y1, u0, v0));
}

void Graphic::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("color", color_);
  r.Field("raycastTarget", raycastTarget_);
}

}  // namespace skewers
