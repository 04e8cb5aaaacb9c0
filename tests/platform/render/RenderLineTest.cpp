// Line renderers drawn headless: the strip's width and colour along its length, world and
// local space, mitred corners without gaps, and lines listed in templates.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/render/LineRenderer.h"
#include "platform/scene/Template.h"

namespace skewers::testing {
namespace {

// Draws line renderers into a headless frame and samples single pixels to find where the strip
// lies. AddLine puts a LineRenderer on a new object; a test then changes the line through the
// returned reference, runs a frame and reads colours with At, which takes world points. A pixel
// shows the state of the last frame run, so RunFrames has to come between a setter and its check.
class RenderLineTest : public RenderTest {
 protected:
  LineRenderer& AddLine(std::vector<Vector3> points, float width) {
    GameObject& go = GameObject::Create("line");
    auto& line = go.AddComponent<LineRenderer>();
    line.SetPositions(std::move(points));
    line.SetWidth(width);
    return line;
  }
};

TEST_F(RenderLineTest, ALineCoversItsWidthAlongItsPointsAndNothingBeyond) {
  AddLine({{-0.8f, 0, 0}, {0.8f, 0, 0}}, 0.2f);
  RunFrames(1);
  EXPECT_TRUE(At({0, 0, 0}).Near(kWhite));
  // A unit is 100 pixels in this frame, so 0.08 lies two pixels inside the edge at 0.1, and 0.13
  // three pixels outside it.
  EXPECT_TRUE(At({-0.7f, 0.08f, 0}).Near(kWhite)) << "inside the 0.1 half-width";
  EXPECT_TRUE(At({0, 0.13f, 0}).Near(kBlack)) << "outside it";
  EXPECT_TRUE(At({0.85f, 0, 0}).Near(kBlack)) << "no cap past the last point";
}

TEST_F(RenderLineTest, WidthAndColourRunFromStartToEnd) {
  LineRenderer& line = AddLine({{-0.9f, 0, 0}, {0.9f, 0, 0}}, 0);
  line.SetStartWidth(0.05f);
  line.SetEndWidth(0.6f);
  line.SetStartColor({1, 0, 0, 1});
  line.SetEndColor({0, 0, 1, 1});
  RunFrames(1);
  // At x 0.8 the line is 1.7 / 1.8 = 0.94 along, so its width is 0.05 + 0.55 * 0.94 = 0.57 and its
  // edge lies at 0.28, beyond the sample. At x -0.8 the half-width is only 0.04.
  EXPECT_TRUE(At({0.8f, 0.25f, 0}).b > 200) << "wide and blue near the end: " << At({0.8f, 0.25f, 0});
  EXPECT_TRUE(At({-0.8f, 0.1f, 0}).Near(kBlack)) << "narrow near the start";
  EXPECT_TRUE(At({-0.85f, 0, 0}).r > 200) << "red at the start: " << At({-0.85f, 0, 0});
  const Rgba mid = At({0, 0, 0});
  EXPECT_NEAR(mid.r, 128, 12) << mid;
  EXPECT_NEAR(mid.b, 128, 12) << mid;
}

TEST_F(RenderLineTest, LocalPointsMoveAndTurnWithTheObjectAndWorldPointsDoNot) {
  LineRenderer& line = AddLine({{0, 0, 0}, {0.8f, 0, 0}}, 0.2f);
  line.SetUseWorldSpace(false);
  line.transform().SetPosition({0, 1, 0});
  line.transform().SetRotation(90);
  RunFrames(1);
  // The quarter turn takes the local point (0.5, 0) to (0, 0.5), and the object's position lifts
  // that to (0, 1.5).
  EXPECT_TRUE(At({0, 1.5f, 0}).Near(kWhite)) << "turned to point up from (0, 1)";
  EXPECT_TRUE(At({0.5f, 0, 0}).Near(kBlack));
  line.SetUseWorldSpace(true);
  RunFrames(1);
  EXPECT_TRUE(At({0.5f, 0, 0}).Near(kWhite)) << "world points ignore the object";
  EXPECT_TRUE(At({0, 1.5f, 0}).Near(kBlack));
}

TEST_F(RenderLineTest, ACornerIsMitredSoTheOutsideHasNoGap) {
  // An L: right then up. Without a mitre the outer corner (0.55, -0.05) would be left empty.
  AddLine({{-0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 1, 0}}, 0.2f);
  RunFrames(1);
  // The two strips alone would end at x 0.5 and at y 0. The mitre fills the square between them
  // out to (0.6, -0.1), and the sample lies 0.02 inside that tip.
  EXPECT_TRUE(At({0.58f, -0.08f, 0}).Near(kWhite)) << At({0.58f, -0.08f, 0});
  EXPECT_TRUE(At({0.5f, 0.5f, 0}).Near(kWhite));
  EXPECT_TRUE(At({0.3f, 0.3f, 0}).Near(kBlack)) << "the inside of the L stays empty";
}

TEST_F(RenderLineTest, ALineFromATemplateKeepsItsPointsAndColours) {
  auto t = Template::Parse(R"({"name": "Rope", "components": [{"type": "LineRenderer", "fields": {
      "positions": [[-0.5, -1], [0.5, -1]], "startWidth": 0.3, "endWidth": 0.3,
      "startColor": "#00FF00", "endColor": "#00FF00", "sortingOrder": 3}}]})",
                           "Rope.json");
  ASSERT_TRUE(t);
  GameObject* rope = Instantiate(*t);
  ASSERT_TRUE(rope);
  EXPECT_EQ(rope->GetComponent<LineRenderer>()->sortingOrder(), 3);
  RunFrames(1);
  EXPECT_TRUE(At({0, -1, 0}).Near(kGreen)) << At({0, -1, 0});
}

}  // namespace
}  // namespace skewers::testing
