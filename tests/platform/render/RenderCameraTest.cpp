// The camera: which one is main, world↔screen conversion under rotation and zoom, and the view
// fitted to the window's shape (a wider window shows more width, never a stretched picture).
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/render/Screen.h"

namespace skewers::testing {
namespace {

using RenderCameraTest = RenderTest;

TEST_F(RenderCameraTest, MainIsTheFirstActiveCameraTaggedMainCameraElseTheFirstActiveOne) {
  GameObject& other = GameObject::Create("Other");
  auto& second = other.AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), camera) << "tagged wins, though both are active";
  other.transform().SetAsFirstSibling();
  EXPECT_EQ(Camera::main(), camera) << "tagged wins, though the other comes first";
  GameObject& doomed = GameObject::Create("Doomed");
  doomed.AddComponent<Camera>();
  doomed.SetTag("MainCamera");
  doomed.transform().SetAsFirstSibling();
  EXPECT_EQ(&Camera::main()->gameObject(), &doomed) << "the first tagged one";
  Object::Destroy(&doomed);
  EXPECT_EQ(Camera::main(), camera) << "one waiting for destruction is not main";
  camera->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), &second) << "no tagged camera active: the first active one";
  second.SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderCameraTest, ScreenAndWorldPointsConvertBothWaysUnderRotationAndZoom) {
  camera->transform().SetPosition({1, -2, -10});
  camera->transform().SetRotation(30);
  camera->SetOrthographicSize(3.5f);
  const Vector3 points[] = {{1, -2, 0}, {0, 0, 0}, {2.5f, 1.25f, 4}, {-3, 7, -1}};
  for (const Vector3& p : points) {
    const Vector3 s = camera->WorldToScreenPoint(p);
    EXPECT_TRUE(ApproxEqual(camera->ScreenToWorldPoint(s), p, 1e-4f)) << p.x << "," << p.y;
    EXPECT_FLOAT_EQ(s.z, p.z + 10) << "z is the distance from the camera";
  }
  const Vector3 centre = camera->WorldToScreenPoint({1, -2, 0});
  EXPECT_FLOAT_EQ(centre.x, kWidth / 2.0f);
  EXPECT_FLOAT_EQ(centre.y, kHeight / 2.0f);
  // One unit along the camera's own up axis is straight up the screen, pixelsPerUnit away.
  const float rad = 30 * 3.14159265f / 180;
  const Vector3 up = camera->WorldToScreenPoint({1 - std::sin(rad), -2 + std::cos(rad), 0});
  EXPECT_NEAR(up.x, kWidth / 2.0f, 1e-3f);
  EXPECT_NEAR(up.y - kHeight / 2.0f, camera->pixelsPerUnit(), 1e-3f);
  EXPECT_FLOAT_EQ(camera->pixelsPerUnit(), kHeight / 7.0f);
  EXPECT_TRUE(ApproxEqual(camera->ViewportToWorldPoint({0.5f, 0.5f, 0}), {1, -2, -10}));
}

TEST_F(RenderCameraTest, AWiderScreenShowsMoreWidthAtTheSameHeight) {
  // 200×400 with size 2: 100 px a unit, x from -1 to 1.
  EXPECT_FLOAT_EQ(camera->aspect(), 0.5f);
  EXPECT_FLOAT_EQ(camera->ViewportToWorldPoint({1, 1, 0}).x, 1);
  Screen::SetSize(400, 400);
  EXPECT_FLOAT_EQ(camera->pixelsPerUnit(), 100) << "the height decides the scale";
  EXPECT_FLOAT_EQ(camera->ViewportToWorldPoint({1, 1, 0}).x, 2);
  EXPECT_FLOAT_EQ(camera->ViewportToWorldPoint({1, 1, 0}).y, 2);
}

}  // namespace
}  // namespace skewers::testing
