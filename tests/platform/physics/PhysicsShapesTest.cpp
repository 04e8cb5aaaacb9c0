// Shapes of the 2D physics: convex decomposition, image outlines and polygon colliders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "PhysicsTestSupport.h"
#include "platform/physics/CapsuleCollider2D.h"
#include "platform/physics/ConvexDecomposition.h"
#include "platform/physics/ImageOutline.h"
#include "platform/physics/PolygonCollider2D.h"

namespace skewers::testing {
namespace {

// Gives n corners counter-clockwise, starting at (r, 0).
std::vector<Vector2> RegularPolygon(int n, float r) {
  std::vector<Vector2> p;
  for (int i = 0; i < n; ++i) {
    const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

// Gives 2 * points corners counter-clockwise, outer tips at even indices and inner notches at odd
// ones. Star(5, 2, 0.8) has 10 corners 36 degrees apart, with its first tip at (2, 0) and a notch
// on each side of every tip.
std::vector<Vector2> Star(int points, float outer, float inner) {
  std::vector<Vector2> p;
  for (int i = 0; i < 2 * points; ++i) {
    const float a = std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(points);
    const float r = i % 2 ? inner : outer;
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

bool Inside(const std::vector<Vector2>& poly, Vector2 q) {  // even-odd rule
  bool in = false;
  // Index j trails i by one and starts at the last corner, which closes the outline. The first
  // half of the condition lets only edges through that cross the height of q, so the division
  // never meets a horizontal edge. Each crossing to the right of q flips the answer.
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    if ((poly[i].y > q.y) != (poly[j].y > q.y) &&
        q.x < (poly[j].x - poly[i].x) * (q.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  return in;
}

TEST(ConvexDecompositionTest, PiecesAreConvexSmallAndCoverExactlyTheOutline) {
  struct Case {
    const char* name;
    std::vector<Vector2> outline;
    std::size_t fewestPieces;
  };
  // Clockwise on purpose: its signed area is -3, while the pieces must come out counter-clockwise
  // and add up to +3. That is why the outline's area is compared by its absolute value.
  std::vector<Vector2> clockwiseL = {{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}};
  // A piece of k corners cut along diagonals covers k - 2 triangles, so with at most 8 corners it
  // covers 6. The 16-gon consists of 14 triangles and thus needs at least 3 pieces, although it is
  // convex.
  const Case cases[] = {
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1},
      {"L (clockwise)", clockwiseL, 2},
      {"16-gon", RegularPolygon(16, 1), 3},
      {"5-point star", Star(5, 2, 0.8f), 5},
      {"comb", {{0, 0}, {5, 0}, {5, 2}, {4, 2}, {4, 1}, {3, 1}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<Vector2>> pieces;
    ASSERT_TRUE(ConvexDecomposition::Decompose(c.outline, pieces, 8));
    EXPECT_GE(pieces.size(), c.fewestPieces);
    // Allows a decomposition that is not minimal, but not one that falls apart into needless
    // slivers.
    EXPECT_LE(pieces.size(), 4 * c.fewestPieces);
    float area = 0;
    for (const auto& p : pieces) {
      EXPECT_LE(p.size(), 8u);
      EXPECT_GE(p.size(), 3u);
      EXPECT_TRUE(ConvexDecomposition::IsConvex(p));
      EXPECT_GT(ConvexDecomposition::SignedArea(p), 0);  // counter-clockwise
      area += ConvexDecomposition::SignedArea(p);
    }
    // A gap would lower the sum and an overlap would raise it, so equal areas speak for an exact
    // cover.
    EXPECT_NEAR(area, std::fabs(ConvexDecomposition::SignedArea(c.outline)), 1e-4);
  }
}

TEST(ConvexDecompositionTest, OutlinesWithoutAreaGiveNothing) {
  std::vector<std::vector<Vector2>> pieces;
  EXPECT_FALSE(ConvexDecomposition::Decompose({}, pieces));
  EXPECT_FALSE(ConvexDecomposition::Decompose({{0, 0}, {1, 1}}, pieces));
  // Four entries, but all on one line and with the first repeated at the end, so having enough
  // points is not sufficient.
  EXPECT_FALSE(ConvexDecomposition::Decompose({{0, 0}, {1, 1}, {2, 2}, {0, 0}}, pieces));
  EXPECT_TRUE(pieces.empty());
}

// An RGBA picture with four bytes per pixel, stored row by row, that starts fully transparent.
struct Image {
  int w, h;
  std::vector<std::uint8_t> rgba;
  Image(int w_, int h_) : w(w_), h(h_), rgba(static_cast<std::size_t>(w_ * h_ * 4), 0) {}
  // Writes only the alpha byte, the fourth of the pixel; colour stays 0. In an image 40 wide,
  // pixel (25, 10) has its alpha at (10 * 40 + 25) * 4 + 3 = 1703. The coordinates must lie within
  // the image.
  void Set(int x, int y, std::uint8_t alpha = 255) { rgba[static_cast<std::size_t>((y * w + x) * 4 + 3)] = alpha; }
  // Tests each pixel at its centre, hence the 0.5. It only adds opaque pixels and never clears
  // any, so several fills can build one picture.
  template <class F> void Fill(F inside) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (inside(x + 0.5f, y + 0.5f)) Set(x, y);
  }
};

TEST(ImageOutlineTest, DiscOutlineMatchesItsAreaAndSeparatePartsStaySeparate) {
  Image disc(64, 64);
  disc.Fill([](float x, float y) { return std::hypot(x - 32, y - 32) < 20; });
  auto outlines = ImageOutline::Trace(disc.rgba.data(), disc.w, disc.h);
  ASSERT_EQ(outlines.size(), 1u);
  // Compares in square pixels: the disc of radius 20 covers about 1257, and 4 percent allows for
  // the stepped edge and the simplification.
  EXPECT_NEAR(ConvexDecomposition::SignedArea(outlines[0]), std::numbers::pi * 400, 0.04 * std::numbers::pi * 400);
  EXPECT_LT(outlines[0].size(), 60u);  // simplified, not one vertex per pixel step

  // Two blobs touching only at a corner, a ring (its hole is filled), stray pixels dropped.
  Image parts(40, 20);
  parts.Fill([](float x, float y) { return (x < 10 && y < 10) || (x > 10 && x < 20 && y > 10); });
  parts.Fill([](float x, float y) {
    const float d = std::hypot(x - 30, y - 10);
    return d < 8 && d > 4;
  });
  parts.Set(39, 0);
  parts.Set(25, 10, 40);  // below the alpha threshold
  outlines = ImageOutline::Trace(parts.rgba.data(), parts.w, parts.h);
  ASSERT_EQ(outlines.size(), 3u);
  float ringArea = 0;
  for (const auto& o : outlines) {
    EXPECT_GT(ConvexDecomposition::SignedArea(o), 0);
    // The ring is recognised by its first corner alone: it lies beyond x = 20, which neither blob
    // passes.
    if (o[0].x > 20) ringArea = ConvexDecomposition::SignedArea(o);
  }
  // The filled ring covers about 201 square pixels, with 20 allowed either way. With its hole left
  // open it would cover only about 151 and fail.
  EXPECT_NEAR(ringArea, std::numbers::pi * 64, 0.1 * std::numbers::pi * 64);  // hole filled

  Image empty(8, 8);
  EXPECT_TRUE(ImageOutline::Trace(empty.rgba.data(), 8, 8).empty());
}

// A body whose many pieces went in (or were taken out) while it was at rest gets its mass once
// at the end; one that was turning gets it piece by piece. Both come out with the same mass,
// centre and inertia: the same push moves them the same, to the bit.
TEST_F(PhysicsTest, AManyPiecedBodyMovesTheSameWhetherItsPiecesWentInAtRestOrTurning) {
  Physics2D::SetAutoSimulation(false);
  // Builds the same body in a scene with its own physics world, so the two can share one place
  // without colliding. The spin must be set before the colliders are added, because it decides how
  // their mass is taken in, and is reset at the end so that both meet the push from rest.
  auto make = [&](const char* name, float spin) -> Rigidbody2D& {
    Scene& scene = engine->CreateScene(name);
    Physics2D::CreateLocalPhysics(scene);
    GameObject& go = GameObject::Create(name, &scene);
    go.transform().SetPosition({0.3f, 0.7f});
    go.transform().SetRotation(11);
    auto& rb = go.AddComponent<Rigidbody2D>();
    rb.SetUseAutoMass(true);
    rb.SetAngularVelocity(spin);
    go.AddComponent<PolygonCollider2D>().SetPoints(Star(9, 1, 0.35f));
    auto& ring = go.AddComponent<PolygonCollider2D>();
    ring.SetPoints(Star(7, 0.6f, 0.3f));
    ring.SetOffset({0.8f, -0.2f});
    ring.SetEnabled(false);  // its pieces taken out again
    rb.SetAngularVelocity(0);
    return rb;
  };
  Rigidbody2D& atRest = make("at rest", 0);
  Rigidbody2D& turning = make("turning", 90);
  ASSERT_TRUE(atRest.attachedColliders().front()->hasShapes());  // a star: cut into many convex pieces
  EXPECT_EQ(atRest.mass(), turning.mass());
  // Compares bits and not values, so even 0 and -0 count as different.
  auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (int k = 0; k < 30; ++k) {
    for (Rigidbody2D* rb : {&atRest, &turning}) {
      // The push is given once, before the first step, at a point away from the centre so that it
      // turns the body as well as moving it. Each body then steps in its own world.
      if (k == 0) rb->AddForceAtPosition({40, 10}, {0.9f, 1.2f}, ForceMode2D::Impulse);
      ASSERT_TRUE(rb->physicsScene()->Simulate(0.02f));
    }
    ASSERT_TRUE(same(atRest.position().x, turning.position().x) && same(atRest.position().y, turning.position().y) &&
                same(atRest.rotation(), turning.rotation()) && same(atRest.angularVelocity(), turning.angularVelocity()))
        << "step " << k;
  }
  // Two bodies that never moved would also agree at every step, so this makes sure that there was
  // motion to compare.
  EXPECT_GT(std::fabs(atRest.angularVelocity()), 10) << "the push off its centre set it turning";
}

TEST_F(PhysicsTest, PolygonColliderFromAnImageFollowsItsOpaqueOutline) {
  // A "U" cup, 64 × 64 pixels at 32 pixels per unit: 2 × 2 units, pivot in the middle.
  Image cup(64, 64);
  // Pixel (x, y) lands at (x / 32 - 1, 1 - y / 32). The opening therefore spans x from -0.5 to 0.5
  // and ends at the inner floor y = 1 - 48 / 32 = -0.5, leaving walls and a floor 0.5 thick.
  cup.Fill([](float x, float y) { return !(x > 16 && x < 48 && y < 48); });  // rows from the top: open upwards
  GameObject& go = GameObject::Create("Cup");
  auto& poly = go.AddComponent<PolygonCollider2D>();
  ASSERT_TRUE(poly.CreateFromImage(cup.rgba.data(), cup.w, cup.h, 32));
  ASSERT_EQ(poly.pathCount(), 1);
  EXPECT_GE(poly.convexPieces().size(), 3u);
  for (const auto& piece : poly.convexPieces()) EXPECT_LE(piece.size(), 8u);
  EXPECT_TRUE(poly.OverlapPoint({-0.75f, 0}));   // left wall
  EXPECT_TRUE(poly.OverlapPoint({0, -0.75f}));   // bottom
  EXPECT_FALSE(poly.OverlapPoint({0, 0.25f}));   // inside the cup: open
  EXPECT_TRUE(Inside(poly.GetPath(0), {0.75f, 0}));

  // A ball dropped into the cup rests on its inner floor at y = -0.5 + radius, and touches the
  // cup as one pair however many pieces it has.
  GameObject& ball = Ball("Ball", {0, 2}, 0.2f);
  auto& contacts = ball.AddComponent<ContactLog>();
  Steps(150);
  // The floor at -0.5 plus the ball's radius of 0.2 gives -0.3. A single hull around the cup would
  // have held the ball up at the rim.
  EXPECT_NEAR(ball.transform().position().y, -0.3, 0.03);
  EXPECT_EQ(contacts.Count("CollisionEnter"), 1);

  Image empty(8, 8);
  EXPECT_FALSE(poly.CreateFromImage(empty.rgba.data(), 8, 8, 32));
  EXPECT_TRUE(log.Contains("PolygonCollider2D.CreateFromImage: the image of 'Cup' has no opaque part", LogLevel::Error));
  EXPECT_FALSE(poly.CreateFromImage(cup.rgba.data(), cup.w, cup.h, 0));
  // Both refused calls, the empty image and the zero pixels per unit, have left the path from the
  // first image in place.
  EXPECT_EQ(poly.pathCount(), 1);
}

TEST_F(PhysicsTest, PolygonPathsSetStraightIntoTheFieldAreCutWhenBuilt) {
  GameObject& go = GameObject::Create("Star");
  // While the object is inactive, the paths and the scale can be set first; activating it last
  // makes the collider build from both.
  go.SetActive(false);
  auto& poly = go.AddComponent<PolygonCollider2D>();
  auto star = Star(6, 1, 0.5f);
  poly.SetPaths({star});
  go.transform().SetLocalScale({2, 2, 1});
  go.SetActive(true);
  // Scaled by 2, the tip on the x axis reaches 2 and the notch at 30 degrees lies 1 from the
  // centre. The point (1.2, 0.7) is at about 30 degrees and 1.39 out, so it falls in the gap that
  // a convex hull would have covered.
  EXPECT_TRUE(poly.OverlapPoint({1.9f, 0}));   // a tip, scaled
  EXPECT_FALSE(poly.OverlapPoint({1.2f, 0.7f}));  // between two tips
}

TEST_F(PhysicsTest, ShapesFollowOffsetScaleAndRotation) {
  struct Case {
    const char* name;
    // The lambdas state their return type because a deduced one would drop the reference and
    // return a copy of the collider.
    std::function<Collider2D&(GameObject&)> add;
    Vector2 in, out;
  };
  // All cases share the scale (2, 1). The capsule's width of 0.5 becomes 1, so its side is at x =
  // 0.5, between the two points tested. The circle contains 0.95 only if its radius follows the
  // scale of 2.
  const Case cases[] = {
      {"box offset", [](GameObject& g) -> Collider2D& {
         auto& b = g.AddComponent<BoxCollider2D>();
         b.SetSize({2, 1});
         b.SetOffset({1, 0});
         return b;
       }, {3.9f, 0}, {-0.1f, 0}},  // scale 2 in x: spans 0..4 before rotation
      {"circle uses the larger scale", [](GameObject& g) -> Collider2D& { return g.AddComponent<CircleCollider2D>(); },
       {0.95f, 0}, {0, 1.05f}},
      {"vertical capsule", [](GameObject& g) -> Collider2D& {
         auto& c = g.AddComponent<CapsuleCollider2D>();
         c.SetSize({0.5f, 2});
         return c;
       }, {0.45f, 0}, {0.55f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts in a fresh world, so no shape from an earlier one is left over.
    Restart({});
    GameObject& go = GameObject::Create("Shape");
    go.transform().SetLocalScale({2, 1, 1});
    Collider2D& col = c.add(go);
    EXPECT_TRUE(col.OverlapPoint(c.in));
    EXPECT_FALSE(col.OverlapPoint(c.out));
  }
  // Rotation: a 4 × 1 box turned 90° stands up.
  GameObject& go = GameObject::Create("Turned");
  auto& box = go.AddComponent<BoxCollider2D>();
  box.SetSize({4, 1});
  go.transform().SetLocalRotation(90);
  // The turn comes after the collider was added, so a step runs before the shape is asked.
  // Standing up, the box reaches 2 in y and only 0.5 in x.
  Steps(1);
  EXPECT_TRUE(box.OverlapPoint({0, 1.9f}));
  EXPECT_FALSE(box.OverlapPoint({1.9f, 0}));
}

}  // namespace
}  // namespace skewers::testing
