// The line is built as one triangle strip: at every point an offset perpendicular to the
// line (the mitre of the two segments meeting there) gives the strip's two edges.
#include "platform/render/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/RenderContext.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(LineRenderer);

namespace {
/// A mitre longer than this many half-widths is cut to it (a hairpin would spike far out).
constexpr float kMaxMitre = 2;

Vector2 Normalized(Vector2 v) {
  const float len = v.Length();
  return len > 1e-12f ? v / len : Vector2{0, 0};
}
Vector2 Perp(Vector2 v) { return {-v.y, v.x}; }
Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

void LineRenderer::SetPositionCount(int count) { positions_.resize(static_cast<std::size_t>(std::max(0, count))); }

Vector3 LineRenderer::GetPosition(int index) const {
  return index >= 0 && index < positionCount() ? positions_[static_cast<std::size_t>(index)] : Vector3{};
}

void LineRenderer::SetPosition(int index, Vector3 position) {
  if (index >= 0 && index < positionCount()) positions_[static_cast<std::size_t>(index)] = position;
}

void LineRenderer::Draw(RenderContext& context) {
  if (positions_.size() < 2) return;
  std::vector<Vector3> pts;
  pts.reserve(positions_.size() + 1);
  const Transform::Affine m = transform().WorldMatrix();
  for (const Vector3& p : positions_) pts.push_back(useWorldSpace_ ? p : m.Apply(p));
  if (loop_) pts.push_back(pts.front());
  const std::size_t n = pts.size();

  // Length along the line at each point, for the width and colour gradients.
  std::vector<float> along(n, 0);
  for (std::size_t i = 1; i < n; ++i) along[i] = along[i - 1] + Vector2::Distance(pts[i].xy(), pts[i - 1].xy());
  const float total = along.back() > 0 ? along.back() : 1;

  std::vector<WorldVertex> vertices;
  std::vector<int> indices;
  vertices.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    const bool closedEnd = loop_ && (i == 0 || i == n - 1);
    const Vector3 prev = i > 0 ? pts[i - 1] : (closedEnd ? pts[n - 2] : pts[i]);
    const Vector3 next = i + 1 < n ? pts[i + 1] : (closedEnd ? pts[1] : pts[i]);
    const Vector2 dIn = Normalized(pts[i].xy() - prev.xy());
    const Vector2 dOut = Normalized(next.xy() - pts[i].xy());
    Vector2 normal = Perp(Normalized(dIn + dOut));
    float mitre = 1;
    if (normal == Vector2{0, 0}) {
      normal = Perp(dOut == Vector2{0, 0} ? dIn : dOut);  // an end, or the line doubles back
    } else {
      const float cosHalf = Vector2::Dot(normal, Perp(dOut == Vector2{0, 0} ? dIn : dOut));
      mitre = std::min(kMaxMitre, 1 / std::max(cosHalf, 1 / kMaxMitre));
    }
    const float t = along[i] / total;
    const float halfWidth = 0.5f * (startWidth_ + (endWidth_ - startWidth_) * t) * mitre;
    const Color c = Mix(startColor_, endColor_, t);
    const Vector2 off = normal * halfWidth;
    vertices.push_back({Vector3{pts[i].x + off.x, pts[i].y + off.y, pts[i].z}, {0, 0}, c});
    vertices.push_back({Vector3{pts[i].x - off.x, pts[i].y - off.y, pts[i].z}, {0, 1}, c});
    if (i > 0) {
      const int a = static_cast<int>(2 * (i - 1));
      indices.insert(indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
    }
  }
  context.DrawTriangles(nullptr, vertices, indices);
}

void LineRenderer::Reflect(Reflector& r) {
  Renderer::Reflect(r);
  r.Field("positions", positions_);
  r.Field("startWidth", startWidth_);
  r.Field("endWidth", endWidth_);
  r.Field("startColor", startColor_);
  r.Field("endColor", endColor_);
  r.Field("useWorldSpace", useWorldSpace_);
  r.Field("loop", loop_);
}

}  // namespace skewers
