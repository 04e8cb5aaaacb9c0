// Cameras: the screen fit table, the zooms of SpikeCaemra on the virtual clock, and OrthoScaler
// following the zoom.
#include <gtest/gtest.h>

#include "core/AllEvent.h"
#include "core/CoreFixture.h"
#include "platform/animation/Tween.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "presentation/CameraAutoAdaption.h"
#include "presentation/OrthoScaler.h"
#include "presentation/SpikeCaemra.h"

namespace skewers::testing {
namespace {

class CameraTest : public CoreTest {
 protected:
  // The screen size is static and outlives a test, so it is put back for the tests that follow.
  ~CameraTest() override { Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight); }
  // Tagged as the main camera because some tests assign no camera to their component and expect it
  // to find this one.
  Camera& MakeCamera(float size = 5) {
    GameObject& go = GameObject::Create("Main Camera");
    go.SetTag("MainCamera");
    Camera& cam = go.AddComponent<Camera>();
    cam.SetOrthographicSize(size);
    return cam;
  }
};

TEST(CameraFitTest, DesignAreaFitsTheSafeArea) {
  struct Case {
    Rect safe;
    float size;
  };
  // The third row pins the branch taken at equality: 640 / 960 equals 6.4 / 9.6, and the second
  // formula gives 4.8 / 0.6667 = 7.2 where the first would give 4.8. In the last row the height is
  // 100 + 1820 = 1920, hence the same size as the first row; 1820 alone would give about 5.39.
  const Case cases[] = {
      {{0, 0, 1080, 1920}, 6.4f / 1.125f},  // narrower than the design: the width fits, 5.689
      {{0, 0, 1536, 2048}, 6.4f},           // wider: (9.6 × 0.5) ÷ 0.75
      {{0, 0, 640, 960}, 7.2f},             // exactly the design aspect: the second formula
      {{0, 100, 1080, 1820}, 6.4f / 1.125f},  // the safe area's y counts into the height
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.safe.width) + "x" + std::to_string(c.safe.height));
    EXPECT_NEAR(CameraAutoAdaption::FitSize(c.safe, 6.4f, 9.6f), c.size, 1e-4);
  }
  EXPECT_NEAR(CameraAutoAdaption::FitSize({0, 0, 1080, 1920}, 6.4f, 9.6f), 5.689f, 1e-3);
}

TEST_F(CameraTest, AutoAdaptionSetsTheMainCameraBeforeTheFirstFrame) {
  Screen::SetSize(1080, 1920);
  Camera& cam = MakeCamera();
  CameraAutoAdaption& fit = GameObject::Create("Fit").AddComponent<CameraAutoAdaption>();
  // Adding the component changes nothing yet; the fit is applied in the first frame.
  EXPECT_FLOAT_EQ(cam.orthographicSize(), 5);
  RunFrames(1);
  EXPECT_EQ(fit.cam.Get(), &cam);
  EXPECT_NEAR(fit.orthographicSize, 5.6889f, 1e-3);
  EXPECT_FLOAT_EQ(cam.orthographicSize(), fit.orthographicSize);
  // The visible width is the design width.
  EXPECT_NEAR(2 * cam.orthographicSize() * cam.aspect(), 6.4f, 1e-4);
}

class SpikeCaemraTest : public CameraTest {
 protected:
  // The bus is created first, since SpikeCaemra subscribes to it in its first frame. The camera
  // starts at 4 and changes to 5 between the two frames, so a test can tell which reading of the
  // size became the reference.
  SpikeCaemraTest() : bus(Bus()), cam(MakeCamera(4)) {
    zoom = &GameObject::Create("Zoom").AddComponent<SpikeCaemra>();
    zoom->cam = &cam;
    RunFrames(1);        // Start: subscribes, oriSize = 4
    cam.SetOrthographicSize(5);  // the screen fit runs in the same first frame
    RunFrames(1);        // one frame later oriSize is read again
  }
  float size() const { return cam.orthographicSize(); }
  DelegateMgr& bus;
  Camera& cam;
  SpikeCaemra* zoom;
};

TEST_F(SpikeCaemraTest, ZoomReferenceIsReadAgainAfterOneFrame) { EXPECT_FLOAT_EQ(zoom->oriSize, 5); }

TEST_F(SpikeCaemraTest, TweenedZoomsReachTheirSizeAtTheirDuration) {
  struct Case {
    std::string_view key;
    float from, to;
    int frames;
  };
  // At 60 frames a second the durations are 0.5 s for 30 frames and 0.6 s for 36. The near size
  // 3.5 is 0.7 of the reference size 5.
  const Case cases[] = {
      {AllEvent::Evt_Start, 5, 3.5f, 30},
      {AllEvent::Win, 5, 3.5f, 36},
      {AllEvent::Lose, 5, 3.5f, 36},
      {AllEvent::Evt_Revive, 3.5f, 5, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key));
    // Set anew for each case: the previous zoom leaves the camera at 3.5, where a zoom to 3.5
    // would have nothing to show.
    cam.SetOrthographicSize(c.from);
    bus.FireAction(c.key);
    RunFrames(c.frames - 1);  // fired between frames: the tween moves from the next frame on
    // Not there one frame early, there on the next: together the two checks fix the duration to
    // the frame.
    EXPECT_NE(size(), c.to);
    RunFrames(1);
    EXPECT_FLOAT_EQ(size(), c.to);
  }
}

TEST_F(SpikeCaemraTest, BeforeStartJumpsCloseThenZoomsOut) {
  bus.FireAction(AllEvent::BeforeStart);
  // The jump happens inside FireAction, before a frame runs.
  EXPECT_FLOAT_EQ(size(), 3.5f);
  RunFrames(1);  // the tween is made in this frame's continuations
  EXPECT_FLOAT_EQ(size(), 3.5f);
  RunFrames(47);
  EXPECT_GT(size(), 3.5f);
  EXPECT_LT(size(), 5);
  RunFrames(1);  // 0.8 s
  EXPECT_FLOAT_EQ(size(), 5);
}

TEST_F(SpikeCaemraTest, BackToMenuWaitsThenZoomsInFromFar) {
  bus.FireAction(AllEvent::Evt_CloseInGameUI);
  RunFrames(35);
  EXPECT_FLOAT_EQ(size(), 5);
  RunFrames(1);  // 600 ms
  // The wait ends with a jump to 3, which is 0.6 of the reference, and the zoom back to 5 starts
  // from there.
  EXPECT_FLOAT_EQ(size(), 3);
  // One frame to make the tween and 71 of its 72 frames, so it is just short of its end.
  RunFrames(1 + 71);
  EXPECT_LT(size(), 5);
  RunFrames(1);  // 1.2 s
  EXPECT_FLOAT_EQ(size(), 5);
}

TEST_F(SpikeCaemraTest, LaunchZoomsInFromFarAfterAFrame) {
  bus.FireAction(AllEvent::Evt_GameActive);
  EXPECT_FLOAT_EQ(size(), 5);
  RunFrames(1);
  EXPECT_FLOAT_EQ(size(), 3);
  // One frame to make the tween, then the 72 frames of a 1.2 s zoom.
  RunFrames(73);
  EXPECT_FLOAT_EQ(size(), 5);
}

TEST_F(SpikeCaemraTest, ZoomsDieWithTheCamera) {
  bus.FireAction(AllEvent::Evt_Start);
  RunFrames(5);
  // Destroyed at frame 5 of a 30-frame zoom. The events fired afterwards find no camera; they must
  // neither fail nor leave a tween behind, including BeforeStart, which continues a frame after it
  // is fired.
  Object::Destroy(&cam.gameObject());
  RunFrames(40);
  bus.FireAction(AllEvent::Win);
  bus.FireAction(AllEvent::BeforeStart);
  RunFrames(60);
  EXPECT_EQ(Tween::ActiveCount(), 0u);
}

TEST_F(CameraTest, OrthoScalerGrowsAndRisesWithTheZoom) {
  Camera& cam = MakeCamera(5);
  GameObject& go = GameObject::Create("Sign");
  go.transform().SetPosition({1, 2, 0});
  go.transform().SetLocalScale({2, 2, 1});
  OrthoScaler& scaler = go.AddComponent<OrthoScaler>();
  scaler.scaler = 1;
  scaler.posScaler = 3;
  GameObject& still = GameObject::Create("Still");
  still.transform().SetPosition({1, 2, 0});
  still.AddComponent<OrthoScaler>();
  // Start values are taken in this frame, so the camera must still have its size of 5 here.
  RunFrames(1);
  cam.SetOrthographicSize(3.5f);  // zoom 0.7 of the start size
  RunFrames(1);
  // Scale is multiplied by the zoom, z included: 2 × 0.7 = 1.4 and 1 × 0.7 = 0.7. Height shifts by
  // posScaler times the change in zoom: 3 × (0.7 - 1) = -0.9. The second object keeps the default
  // factors and does not react.
  EXPECT_TRUE(ApproxEqual(go.transform().localScale(), {1.4f, 1.4f, 0.7f}));
  EXPECT_TRUE(ApproxEqual(go.transform().position(), {1, 2 - 0.9f, 0}));
  EXPECT_TRUE(ApproxEqual(still.transform().localScale(), {1, 1, 1}));
  EXPECT_TRUE(ApproxEqual(still.transform().position(), {1, 2, 0}));
}

}  // namespace
}  // namespace skewers::testing
