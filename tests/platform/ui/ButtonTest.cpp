// Buttons and the event system, driven by real SDL mouse and touch events through the window's
// input: taps reach the topmost button only, labels pass taps to their button, canvas groups
// lock or let taps through, the pressed look, designer-bound calls from templates.
#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/render/Camera.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Template.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"

namespace skewers::testing {

/// A component with named operations that writes down every call it receives.
class CallRecorder final : public Component {
  // The template test names this component both as "CallRecorder" and as "Tests.CallRecorder", and
  // both forms have to find it.
  SKEWERS_TYPE(CallRecorder, Component, "Tests.CallRecorder")

 public:
  // Calls are kept in order of arrival, one list for each instance, so a test can tell which of
  // two recorders was called and whether bound calls ran before code listeners.
  std::vector<std::string> calls;
  // Offers one operation that takes arguments and one that takes none, so that both forms of bound
  // call are covered.
  void Reflect(Reflector& r) override {
    // A text argument is written down as it stands and other kinds go through ToString, so the
    // text "设置" gives "recorder:设置" and the integer 4 gives "recorder:4".
    r.Op("记录", [this](const OpArgs& a) {
      calls.push_back(name + ":" + (a.kind() == OpArgs::Kind::Text ? a.text() : a.ToString()));
    });
    r.Op("Plain", [this] { calls.push_back(name + ":plain"); });
  }
  // Read when a call arrives, not when the operations are set up, so a test can rename a copy
  // after Instantiate and see the new name in its calls.
  std::string name = "recorder";
};
// The template in the designer-bound test creates this component by type name, which needs the
// type registered.
SKEWERS_REGISTER_COMPONENT(CallRecorder);

namespace {

// The helpers put events in SDL's queue, and the buttons see them only when a frame runs. Events
// pushed before the same RunFrames therefore arrive together in that frame, in the order they were
// pushed.
class ButtonTest : public UITest {
 protected:
  /// Sends the SDL events of a press (and a release, when `release`) at screen pixel (x, y).
  static void PushMouse(Uint32 type, int x, int y) {
    // One call queues exactly one event of the given type, so a whole tap takes two calls.
    // Starting from a zeroed event keeps the fields that are not set here from holding garbage.
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    // A mouse id other than SDL_TOUCH_MOUSEID, so this counts as a real mouse and not as the echo
    // of a touch.
    e.button.which = 0;
    e.button.x = x;
    e.button.y = kHeight - y;  // window points from the top
    SDL_PushEvent(&e);
  }
  /// A tap at screen pixel (x, y): press and release in one frame, as a quick tap arrives.
  void Tap(int x, int y) {
    PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
    PushMouse(SDL_MOUSEBUTTONUP, x, y);
    RunFrames(1);
  }
  /// A button over a plain image whose lower-left corner is at (x, y), counting its clicks.
  Button& AddButton(GameObject& parent, const std::string& name, float x, float y, float w, float h, int& clicks) {
    Image& image = AddBox(parent, name, x, y, w, h, {1, 1, 1, 1});
    // The button is not told which graphic to tint: it takes the image on its own object, and the
    // tint test relies on that when it dereferences targetGraphic().
    Button& b = image.gameObject().AddComponent<Button>();
    // The listener keeps a reference to the caller's counter, so the counter must outlive every
    // click the button can get.
    b.onClick.AddListener([&clicks] { ++clicks; });
    return b;
  }
  Button& AddButton(const std::string& name, float x, float y, float w, float h, int& clicks) {
    return AddButton(canvas->gameObject(), name, x, y, w, h, clicks);
  }
};

TEST_F(ButtonTest, ATapReachesOnlyTheTopmostButtonUnderIt) {
  int below = 0, above = 0;
  AddButton("Below", 0, 0, 100, 100, below);
  // Added later, so drawn on top. The squares cover 0 to 100 and 50 to 150 on both axes: (75, 75)
  // lies in both, (25, 25) only in the lower one.
  AddButton("Above", 50, 50, 100, 100, above);
  RunFrames(1);
  Tap(75, 75);  // where both are
  EXPECT_EQ(above, 1);
  EXPECT_EQ(below, 0) << "the button drawn under it gets nothing";
  Tap(25, 25);
  EXPECT_EQ(below, 1);
  Tap(180, 300);
  EXPECT_EQ(above + below, 2) << "a tap on nothing clicks nothing";
}

TEST_F(ButtonTest, ALabelPassesItsTapToItsButtonAndAReleaseElsewhereIsNoClick) {
  int clicks = 0;
  Button& button = AddButton("OK", 20, 20, 120, 60, clicks);
  // Anchors from 0 to 1 with no extra size stretch the label over the whole button, x 20 to 140
  // and y 20 to 80, so a tap at (80, 50) meets the label first.
  RectTransform& label = AddElement(button.gameObject(), "Label", {0, 0}, {1, 1}, {0, 0});
  label.gameObject().AddComponent<Text>().SetText("OK");
  RunFrames(1);
  Tap(80, 50);
  EXPECT_EQ(clicks, 1) << "the tap hit the label and went up to the button";
  // Press and release go in separate frames here, so the button has to remember the press from one
  // frame to the next and still refuse a click when the release lands outside it.
  PushMouse(SDL_MOUSEBUTTONDOWN, 80, 50);
  RunFrames(1);
  PushMouse(SDL_MOUSEBUTTONUP, 190, 390);
  RunFrames(1);
  EXPECT_EQ(clicks, 1) << "pressed on the button, released away from it";
}

TEST_F(ButtonTest, WhileHeldTheButtonShowsItsPressedTintAndNotInteractableItsDisabledTint) {
  int clicks = 0;
  Button& button = AddButton("B", 0, 0, 100, 100, clicks);
  Graphic& image = *button.targetGraphic();
  RunFrames(1);
  EXPECT_EQ(image.tint(), button.normalColor());
  PushMouse(SDL_MOUSEBUTTONDOWN, 50, 50);
  // Frame runs the queued press before it reads the pixel, which is why no RunFrames stands
  // between the push and the check of pressed().
  const Rgba held = Frame(50, 50);
  EXPECT_TRUE(button.pressed());
  EXPECT_TRUE(held.Near({199, 199, 199, 255}, 2)) << "white tinted by the pressed colour: " << held;
  PushMouse(SDL_MOUSEBUTTONUP, 50, 50);
  EXPECT_TRUE(Frame(50, 50).Near(kWhite, 1));
  button.SetInteractable(false);
  const Rgba off = Frame(50, 50);
  EXPECT_TRUE(off.Near({100, 100, 100, 255}, 2)) << "half-transparent grey over black: " << off;
  Tap(50, 50);
  EXPECT_EQ(clicks, 1) << "only the tap before it was switched off";
  // A click from code is refused as well while the button is not interactable. The count of 1
  // checked further down also shows that this call reached no listener.
  EXPECT_FALSE(button.Click());
  // A button component switched off (as a window's fade does) takes no taps but looks normal.
  button.SetInteractable(true);
  button.SetEnabled(false);
  EXPECT_TRUE(Frame(50, 50).Near(kWhite, 1)) << "switched off, not greyed: " << At(50, 50);
  Tap(50, 50);
  EXPECT_EQ(clicks, 1);
  button.SetEnabled(true);
  Tap(50, 50);
  EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, CanvasGroupsLockTheirButtonsOrLetTapsThroughToWhatIsBehind) {
  int behind = 0, front = 0;
  AddButton("Behind", 0, 0, 100, 100, behind);
  // The panel stretches over the whole canvas and is added after the first button, so its own
  // button covers that one exactly and gets the tap unless the group steps aside.
  GameObject& panel = AddElement(canvas->gameObject(), "Panel", {0, 0}, {1, 1}, {0, 0}).gameObject();
  AddButton(panel, "Front", 0, 0, 100, 100, front);
  CanvasGroup& group = panel.AddComponent<CanvasGroup>();
  RunFrames(1);
  // Interactable and blocksRaycasts are separate switches. With only the first off, the front
  // button still takes the hit, so the tap is used up and the one behind hears nothing.
  group.SetInteractable(false);
  Tap(50, 50);
  EXPECT_EQ(front + behind, 0) << "a locked button still catches the tap; nothing is clicked";
  // The group is still not interactable here; only its hold on taps is given up, and that alone
  // lets the button behind be clicked.
  group.SetBlocksRaycasts(false);
  Tap(50, 50);
  EXPECT_EQ(behind, 1) << "the panel lets the tap through to the button behind";
  group.SetInteractable(true);
  group.SetBlocksRaycasts(true);
  Tap(50, 50);
  EXPECT_EQ(front, 1);
  EXPECT_EQ(behind, 1);
}

TEST_F(ButtonTest, ATouchIsOneTapThoughSdlAlsoSendsItAsAMouseEvent) {
  int clicks = 0;
  AddButton("B", 0, 0, 100, 100, clicks);
  RunFrames(1);
  // Each pass queues a finger event and its mouse twin, so the frame below receives four events
  // for one touch. Counting both streams would give two clicks.
  for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
    SDL_Event finger{};
    finger.type = type;
    finger.tfinger.fingerId = 7;
    // SDL gives finger positions as fractions of the window, with y from the top. These are the
    // same point as the mouse twin's (50, kHeight - 50).
    finger.tfinger.x = 50.0f / kWidth;
    finger.tfinger.y = 1 - 50.0f / kHeight;
    SDL_PushEvent(&finger);
    SDL_Event mouse{};
    mouse.type = type == SDL_FINGERDOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    // SDL puts this id on mouse events it makes out of touches, and it is the mark that tells them
    // from a real mouse.
    mouse.button.which = SDL_TOUCH_MOUSEID;
    mouse.button.button = SDL_BUTTON_LEFT;
    mouse.button.x = 50;
    mouse.button.y = kHeight - 50;
    SDL_PushEvent(&mouse);
  }
  RunFrames(1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ASecondEventSystemInTheScenesRoutesNoTapTwice) {
  int clicks = 0;
  AddButton("B", 0, 0, 100, 100, clicks);
  // If both event systems routed the same tap, the button would count 2.
  GameObject::Create("Scene's own EventSystem").AddComponent<EventSystem>();
  RunFrames(1);
  Tap(50, 50);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, AButtonOnAWorldCanvasIsHitThroughItsCamera) {
  GameObject& cam = GameObject::Create("Main Camera");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 0, -10});
  Camera& camera = cam.AddComponent<Camera>();
  // The orthographic size is half the view's height, so 4 units fill the window's 400 pixels.
  camera.SetOrthographicSize(2);  // 100 px a unit; world (0, 0) at screen (100, 200)
  canvas->SetRenderMode(RenderMode::WorldSpace);
  canvas->rectTransform().SetSizeDelta({100, 100});
  canvas->transform().SetPosition({1, 1, 0});
  // The square spans 1 ± 0.25 on both axes, which is x 175 to 225 and y 275 to 325 on screen. So
  // (222, 322) is just inside its corner and (230, 300) is 5 pixels past its right edge.
  canvas->transform().SetLocalScale({0.005f, 0.005f, 1});  // half a unit square round (1, 1)
  int clicks = 0;
  RectTransform& rt = AddElement(canvas->gameObject(), "B", {0, 0}, {1, 1}, {0, 0});
  rt.gameObject().AddComponent<Image>();
  rt.gameObject().AddComponent<Button>().onClick.AddListener([&clicks] { ++clicks; });
  RunFrames(1);
  Tap(100, 200);
  EXPECT_EQ(clicks, 0) << "world (0, 0) is outside it";
  Tap(200, 300);
  EXPECT_EQ(clicks, 1) << "world (1, 1)";
  Tap(222, 322);
  EXPECT_EQ(clicks, 2) << "world (1.22, 1.22), inside the quarter-unit reach";
  Tap(230, 300);
  EXPECT_EQ(clicks, 2) << "world (1.3, 1): past its right edge";
}

TEST_F(ButtonTest, ThePointerOverAButtonBelongsToTheUi) {
  int clicks = 0;
  AddButton("B", 0, 0, 100, 100, clicks);
  RunFrames(1);
  PushMouse(SDL_MOUSEMOTION, 50, 50);
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 50;
  move.motion.y = kHeight - 50;
  SDL_PushEvent(&move);
  RunFrames(1);
  ASSERT_TRUE(EventSystem::current());
  EXPECT_TRUE(EventSystem::current()->IsPointerOverGameObject());
  // The event is reused with only x changed: 150 is past the button's right edge at 100, so the
  // pointer leaves it with no press or release involved.
  move.motion.x = 150;
  SDL_PushEvent(&move);
  RunFrames(1);
  EXPECT_FALSE(EventSystem::current()->IsPointerOverGameObject());
}

TEST_F(ButtonTest, DesignerBoundCallsRunFirstWithTheirArgumentsAndABrokenOneIsNamed) {
  // Calls 0, 1 and 5 are good; call 1 names no component, so the operation is looked for on the
  // target object. Calls 2, 3 and 4 each fail for a different reason: an unknown operation, no
  // target, and a component the target lacks. The button is made large enough to lie under the tap
  // at (100, 200).
  const char* json = R"({
    "name": "Window",
    "components": [{ "type": "CallRecorder", "id": "recorder" }],
    "children": [{
      "name": "OK",
      "components": [
        { "type": "RectTransform", "fields": { "sizeDelta": [400, 800] } },
        { "type": "Image" },
        { "type": "Button", "fields": { "onClick": [
          { "target": { "ref": "recorder" }, "component": "CallRecorder", "operation": "记录", "argument": 1, "text": "设置" },
          { "target": { "ref": "recorder" }, "operation": "记录", "argument": 2, "integer": 4 },
          { "target": { "ref": "recorder" }, "component": "CallRecorder", "operation": "没有" },
          { "target": null, "operation": "记录" },
          { "target": { "ref": "recorder" }, "component": "Text", "operation": "记录" },
          { "target": { "ref": "recorder" }, "component": "Tests.CallRecorder", "operation": "Plain" }
        ] } }
      ]
    }]
  })";
  auto t = Template::Parse(json, "Window.json");
  ASSERT_TRUE(t);
  GameObject* window = Instantiate(*t, &canvas->transform());
  ASSERT_TRUE(window);
  // This copies the live object, not the template, so the bound calls have to be pointed from the
  // original's recorder to the copy's own.
  GameObject* copy = Instantiate(*window, &canvas->transform());
  ASSERT_TRUE(copy);
  copy->GetComponent<CallRecorder>()->name = "copy";
  // Both windows cover the same place. With the copy switched off, the first tap can only reach
  // the original.
  copy->SetActive(false);
  std::vector<std::string>& calls = window->GetComponent<CallRecorder>()->calls;
  Button* button = window->transform().Find("OK")->gameObject().GetComponent<Button>();
  // Added after the copy was made and only to the original's button, so the copy's expected calls
  // have no "code listener".
  button->onClick.AddListener([&calls] { calls.push_back("code listener"); });
  RunFrames(1);
  Tap(100, 200);
  // A broken call is logged and skipped without stopping the ones after it: "plain" is the sixth
  // bound call and still runs.
  const std::vector<std::string> expected = {"recorder:设置", "recorder:4", "recorder:plain", "code listener"};
  EXPECT_EQ(calls, expected);
  // The number in brackets is the call's place in the template's list, counted from 0, so a
  // designer can find the entry to mend.
  EXPECT_TRUE(log.Has("Button 'Canvas/Window/OK' onClick[2]: the call of 'CallRecorder.没有': CallRecorder has no "
                      "operation '没有'"));
  EXPECT_TRUE(log.Has("Button 'Canvas/Window/OK' onClick[3]: the call of '记录' has no target (it was never set, or "
                      "it is gone)"));
  EXPECT_TRUE(log.Has("Button 'Canvas/Window/OK' onClick[4]: the call of 'Text.记录': 'Canvas/Window' has no Text"));

  // The copy's calls point at the copy's recorder.
  window->SetActive(false);
  copy->SetActive(true);
  RunFrames(1);
  Tap(100, 200);
  const std::vector<std::string> copied = {"copy:设置", "copy:4", "copy:plain"};
  EXPECT_EQ(copy->GetComponent<CallRecorder>()->calls, copied);
  EXPECT_EQ(calls.size(), expected.size()) << "the original's recorder heard nothing more";
}

}  // namespace
}  // namespace skewers::testing
