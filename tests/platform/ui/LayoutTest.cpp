// RectTransform layout against its parent and the canvas scaler: where an element's corners
// land for anchors, pivot, size and offsets, and how a screen-space canvas fits the screen.
#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/render/Screen.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Template.h"

namespace skewers::testing {
namespace {

using LayoutTest = UITest;

// Checks corner 0, the lower-left, and corner 2, the upper-right, which settle an unturned
// rectangle. The corners are those of the last layout, so callers run UpdateLayout first.
void ExpectCorners(const RectTransform& rt, float x0, float y0, float x1, float y1, const char* what) {
  Vector3 c[4];
  rt.GetWorldCorners(c);
  EXPECT_NEAR(c[0].x, x0, 1e-3) << what;
  EXPECT_NEAR(c[0].y, y0, 1e-3) << what;
  EXPECT_NEAR(c[2].x, x1, 1e-3) << what;
  EXPECT_NEAR(c[2].y, y1, 1e-3) << what;
}

TEST_F(LayoutTest, AnchorsPivotSizeAndPositionPlaceTheCornersInTheParentsRectangle) {
  // A 100×60 panel whose lower-left corner is at (40, 100) of the 200×400 screen.
  RectTransform& panel = AddElement(canvas->gameObject(), "Panel", {0, 0}, {0, 0}, {100, 60}, {90, 130});
  struct Case {
    const char* what;
    // `size` is added to the span between the anchors, so it is the full size when they coincide
    // and may be negative when they stretch; `at` is the pivot's distance from its anchor point.
    Vector2 anchorMin, anchorMax, pivot, size, at;
    float x0, y0, x1, y1;  // expected world corners
  };
  // In the upper-right case the pivot lands at (140 - 5, 160 - 5) = (135, 155), and the 20×10 size
  // reaches back to (115, 145). With the margin, the panel's 100×60 less 20 each way leaves 80×40
  // round its centre (90, 130).
  const Case cases[] = {
      {"pinned to the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {20, 10}, {0, 0}, 80, 125, 100, 135},
      {"pinned to the upper-right, pivot there", {1, 1}, {1, 1}, {1, 1}, {20, 10}, {-5, -5}, 115, 145, 135, 155},
      {"stretched over the whole panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, 40, 100, 140, 160},
      {"stretched with a 10-unit margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, 50, 110, 130, 150},
      {"stretched across, fixed height at the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 12}, {0, 3}, 40, 103, 140, 115},
      {"the left half", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}, 40, 100, 90, 160},
  };
  for (const Case& c : cases) {
    RectTransform& rt = AddElement(panel.gameObject(), c.what, c.anchorMin, c.anchorMax, c.size, c.at);
    // Setting the pivot keeps the anchored position, so the rectangle shifts round that point; the
    // expected corners count on this.
    rt.SetPivot(c.pivot);
    canvas->UpdateLayout();
    ExpectCorners(rt, c.x0, c.y0, c.x1, c.y1, c.what);
  }
}

TEST_F(LayoutTest, OffsetsMoveOneCornerAndKeepTheOther) {
  RectTransform& rt = AddElement(canvas->gameObject(), "Stretched", {0, 0}, {1, 1}, {0, 0});
  rt.SetOffsetMin({10, 20});
  rt.SetOffsetMax({-30, -40});
  canvas->UpdateLayout();
  // The offsets count from the screen's lower-left and upper-right corners: 200 - 30 = 170 and 400
  // - 40 = 360.
  ExpectCorners(rt, 10, 20, 170, 360, "margins of 10 left, 20 below, 30 right, 40 above");
  EXPECT_NEAR(rt.offsetMin().x, 10, 1e-4);
  EXPECT_NEAR(rt.offsetMax().y, -40, 1e-4);
  // Offsets name the corners whatever the pivot is.
  rt.SetPivot({0, 1});
  // The new pivot alone would have shifted the rectangle, so both offsets are set again before
  // comparing.
  rt.SetOffsetMin({10, 20});
  rt.SetOffsetMax({-30, -40});
  canvas->UpdateLayout();
  ExpectCorners(rt, 10, 20, 170, 360, "the same corners with the pivot at the upper-left");
  // Moving one corner changes size and position together: the rectangle grows from 160×340 to
  // 170×360 while its upper-right stays.
  rt.SetOffsetMin({0, 0});
  canvas->UpdateLayout();
  ExpectCorners(rt, 0, 0, 170, 360, "the lower-left corner back at the anchor, the other kept");
}

TEST_F(LayoutTest, AChildFollowsItsParentsScaleAndTurn) {
  RectTransform& panel = AddElement(canvas->gameObject(), "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {40, 20}, {0, 0});
  panel.transform().SetLocalScale({2, 2, 1});
  RectTransform& corner = AddElement(panel.gameObject(), "Corner", {1, 1}, {1, 1}, {10, 10});
  corner.SetPivot({1, 1});
  canvas->UpdateLayout();
  // Doubled about the centre (100, 200), the panel spans 60..140 × 180..220, and its 10-unit child
  // becomes 20 units wide.
  ExpectCorners(corner, 120, 200, 140, 220, "the panel's upper-right corner, doubled");
  panel.transform().SetLocalRotation(180);
  canvas->UpdateLayout();
  Vector3 c[4];
  corner.GetWorldCorners(c);
  // Corner 2 is still the element's own upper-right, though the turn carries it from (140, 220) to
  // (60, 180).
  EXPECT_NEAR(c[2].x, 60, 1e-3) << "a half turn puts the corner at the lower-left";
  EXPECT_NEAR(c[2].y, 180, 1e-3);
  EXPECT_TRUE(corner.ContainsWorldPoint({65, 185, 0}));
  // This point was inside before the turn, so the test must follow the rotation.
  EXPECT_FALSE(corner.ContainsWorldPoint({135, 215, 0}));
}

TEST_F(LayoutTest, AScreenSpaceCanvasCoversTheScreenAtItsScale) {
  struct Case {
    const char* what;
    ScaleMode mode;
    Vector2 reference;
    float match, factor, density;
    float scale;
  };
  // Constant size multiplies factor and density. Against the square reference, width asks for 200
  // / 100 = 2 and height for 400 / 100 = 4; a match of 0.5 averages their powers of two, giving
  // 2^1.5 = 2.828.
  const Case cases[] = {
      {"constant pixel size", ScaleMode::ConstantPixelSize, {}, 0, 1, 1, 1},
      {"constant size of 1.5 points", ScaleMode::ConstantPixelSize, {}, 0, 1.5f, 1, 1.5f},
      {"constant size on a doubled display", ScaleMode::ConstantPixelSize, {}, 0, 1, 2, 2},
      {"reference of half the screen", ScaleMode::ScaleWithScreenSize, {100, 200}, 0, 1, 1, 2},
      {"square reference, width kept", ScaleMode::ScaleWithScreenSize, {100, 100}, 0, 1, 1, 2},
      {"square reference, height kept", ScaleMode::ScaleWithScreenSize, {100, 100}, 1, 1, 1, 4},
      {"square reference, halfway in octaves", ScaleMode::ScaleWithScreenSize, {100, 100}, 0.5f, 1, 1, 2.828427f},
  };
  for (const Case& c : cases) {
    Screen::SetSize(kWidth, kHeight, c.density);
    canvas->SetUiScaleMode(c.mode);
    canvas->SetReferenceResolution(c.reference);
    canvas->SetMatchWidthOrHeight(c.match);
    canvas->SetScaleFactor(c.factor);
    canvas->UpdateLayout();
    EXPECT_NEAR(canvas->ScreenScale(), c.scale, 1e-4) << c.what;
    // The canvas's size is in its own units and shrinks as the scale grows: at scale 2 it is 100
    // wide. Its world corners stay in screen pixels.
    EXPECT_NEAR(canvas->rectTransform().size().x * c.scale, kWidth, 1e-2) << c.what;
    ExpectCorners(canvas->rectTransform(), 0, 0, kWidth, kHeight, c.what);
  }
  // The screen is shared state, so the density goes back to 1 for whatever runs next. Failed
  // EXPECTs do not leave the test, so this line is still reached.
  Screen::SetSize(kWidth, kHeight, 1);
}

TEST_F(LayoutTest, AWorldSpaceCanvasKeepsItsPlacementAndSize) {
  canvas->SetRenderMode(RenderMode::WorldSpace);
  canvas->rectTransform().SetSizeDelta({200, 100});
  canvas->transform().SetPosition({1, 2, 0});
  canvas->transform().SetLocalScale({0.01f, 0.01f, 1});
  canvas->UpdateLayout();
  // 200 × 0.01 = 2 and 100 × 0.01 = 1, centred on the canvas's position; a screen-space layout
  // would have replaced these values.
  ExpectCorners(canvas->rectTransform(), 0, 1.5f, 2, 2.5f, "2 × 1 world units round (1, 2)");
  EXPECT_FALSE(canvas->drawsInScreenSpace());
}

TEST_F(LayoutTest, LayoutFieldsLoadFromATemplateAndCloneWithTheirValues) {
  const char* json = R"({
    "name": "Panel",
    "components": [
      { "type": "RectTransform", "fields": { "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
        "anchoredPosition": [0, -10], "sizeDelta": [-20, 50] } },
      { "type": "Image", "fields": { "color": "#FF0000", "type": 3, "fillAmount": 0.25, "raycastTarget": false } }
    ]
  })";
  auto t = Template::Parse(json, "Panel.json");
  ASSERT_TRUE(t);
  GameObject* go = Instantiate(*t, &canvas->transform());
  ASSERT_TRUE(go);
  // Copies the live object rather than the template, so values that load but are not cloned fail
  // in the loop's second pass.
  GameObject* copy = Instantiate(*go, &canvas->transform());
  ASSERT_TRUE(copy);
  for (GameObject* o : {go, copy}) {
    canvas->UpdateLayout();
    // The top edge is 400 - 10 = 390, and 50 units down is 340; the width of 200 - 20 is centred,
    // leaving 10 on each side.
    ExpectCorners(*o->GetComponent<RectTransform>(), 10, 340, 190, 390, "the top strip with margins");
    const Image* image = o->GetComponent<Image>();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->type(), ImageType::Filled);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.25f);
    EXPECT_FALSE(image->raycastTarget());
  }
}

}  // namespace
}  // namespace skewers::testing
