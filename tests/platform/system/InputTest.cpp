// The pointer and keys as the game reads them, fed through SDL's event queue and a real frame.
// Mouse and touch are one pointer; the mouse events SDL makes from touches are not counted.
#include <gtest/gtest.h>

#include "platform/render/Screen.h"
#include "platform/system/Input.h"
#include "platform/system/Window.h"
#include "support/Harness.h"
#include "support/HeadlessWindow.h"

namespace skewers::testing {
namespace {

// Opens a window of 100 by 200, the size from which the expected positions below are worked out.
class InputTest : public EngineTest {
 protected:
  InputTest() {
    window = OpenHeadlessWindow(100, 200);
  }
  ~InputTest() override { window.reset(); }

  // Only queues the event; Input sees it when RunFrames next runs a frame. Passing
  // SDL_TOUCH_MOUSEID as which marks a mouse event that SDL made from a touch.
  static void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    // Motion and button data are separate members of the SDL_Event union, so the one matching the
    // type must be filled.
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.which = which;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  }
  // SDL gives finger positions as fractions of the window: 0.5 and 0.25 here mean 50 across and 50
  // down.
  static void Finger(Uint32 type, float x, float y, SDL_FingerID id = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  }

  std::unique_ptr<Window> window;
};

TEST_F(InputTest, AClickIsDownInOneFrameAndUpInALaterOneWithTheScreenPosition) {
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 50);  // window points, origin top-left
  RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  // The vertical axis is flipped: 200 - 50 = 150.
  EXPECT_EQ(Input::mousePosition(), (Vector3{10, 150, 0})) << "screen pixels, origin lower-left";
  RunFrames(1);
  EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "down holds for one frame only";
  EXPECT_TRUE(Input::GetMouseButton(0));
  Mouse(SDL_MOUSEBUTTONUP, 12, 52);
  RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonDown(1)) << "only the pointer button exists";
}

TEST_F(InputTest, ATouchCountsOnceThoughSdlAlsoSendsItAsAMouseEvent) {
  Finger(SDL_FINGERDOWN, 0.5f, 0.25f);
  Mouse(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_TOUCH_MOUSEID);
  Finger(SDL_FINGERUP, 0.5f, 0.25f);
  Mouse(SDL_MOUSEBUTTONUP, 50, 50, SDL_TOUCH_MOUSEID);
  // Down and up arrive in the same frame, so both edges must be reported together and a quick tap
  // is not lost.
  RunFrames(1);
  const auto& events = Input::pointerEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].phase, PointerPhase::Down);
  EXPECT_TRUE(events[0].touch);
  EXPECT_EQ(events[0].position, (Vector2{50, 150}));
  EXPECT_EQ(events[1].phase, PointerPhase::Up);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, ASecondFingerIsNotThePointerWhileTheFirstHoldsIt) {
  Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 1);
  Finger(SDL_FINGERDOWN, 0.9f, 0.9f, 2);
  Finger(SDL_FINGERUP, 0.9f, 0.9f, 2);
  RunFrames(1);
  // Only finger 1's press is counted; both the press and the release of finger 2 are dropped.
  EXPECT_EQ(Input::pointerEvents().size(), 1u);
  EXPECT_TRUE(Input::GetMouseButton(0)) << "finger 1 still holds it";
  Finger(SDL_FINGERUP, 0.2f, 0.1f, 1);
  RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // The position comes from the release itself: 0.2 * 100 = 20 across and 200 - 0.1 * 200 = 180
  // up.
  EXPECT_EQ(Input::mousePosition(), (Vector3{20, 180, 0}));
}

TEST_F(InputTest, KeysArePressedOnceHeldUntilReleasedAndRepeatsDoNotPressAgain) {
  // One event is reused throughout, with only its type and repeat flag changed, so each push
  // concerns the same key.
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_SPACE;
  SDL_PushEvent(&e);
  RunFrames(1);
  EXPECT_TRUE(Input::GetKeyDown(SDLK_SPACE));
  // SDL sets repeat on the key-down events it sends while a key is held, which is how they differ
  // from a new press.
  e.key.repeat = 1;
  SDL_PushEvent(&e);
  RunFrames(1);
  EXPECT_FALSE(Input::GetKeyDown(SDLK_SPACE));
  EXPECT_TRUE(Input::GetKey(SDLK_SPACE));
  e.type = SDL_KEYUP;
  e.key.repeat = 0;
  SDL_PushEvent(&e);
  RunFrames(1);
  EXPECT_TRUE(Input::GetKeyUp(SDLK_SPACE));
  EXPECT_FALSE(Input::GetKey(SDLK_SPACE));
}

}  // namespace
}  // namespace skewers::testing
