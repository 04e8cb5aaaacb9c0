// Toggles, sliders and input fields driven by SDL events through the window's input, as a
// player uses them: taps, drags, typing and editing keys.
#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/scene/Template.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace skewers::testing {
namespace {

// PushMouse, Type and Key only queue events, while Tap also runs a frame. Keys and text queued
// before one RunFrames are handled in that frame in the order they were pushed, which the editing
// tests build on.
class ControlsTest : public UITest {
 protected:
  static void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union in which motion and button events keep their position in different
    // structs, so the position must go into the one that matches the type.
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = kHeight - y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = kHeight - y;
    }
    SDL_PushEvent(&e);
  }
  void Tap(int x, int y) {
    PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
    PushMouse(SDL_MOUSEBUTTONUP, x, y);
    RunFrames(1);
  }
  // One call is one text event, which a field reports as one change. The event's text buffer has a
  // fixed size and a longer string is cut to fit, so keep the pieces short.
  static void Type(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    SDL_PushEvent(&e);
  }
  // Only the key-down is sent, as the editing keys act on that. The repeat flag marks the further
  // key-downs that a held key produces.
  static void Key(SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
  }

  /// An input field over a box from canvas (20, 200), 160 × 40, with its text and a placeholder.
  InputField& AddField() {
    Image& box = AddBox("Field", 20, 200, 160, 40, {1, 1, 1, 1});
    InputField& field = box.gameObject().AddComponent<InputField>();
    // Stretched over the box but 10 units narrower, so the text area is 150 wide.
    RectTransform& textRect = AddElement(box.gameObject(), "Text", {0, 0}, {1, 1}, {-10, 0});
    Text& text = textRect.gameObject().AddComponent<Text>();
    text.SetColor({0, 0, 0, 1});
    text.SetFontSize(20);
    text.SetAlignment(TextAnchor::MiddleLeft);
    RectTransform& hintRect = AddElement(box.gameObject(), "Hint", {0, 0}, {1, 1}, {-10, 0});
    Text& hint = hintRect.gameObject().AddComponent<Text>();
    hint.SetText("Name");
    // The field is told which text shows its content and which is the hint; both are children of
    // the same box, so the references have to be set explicitly.
    field.SetTextComponent(&text);
    field.SetPlaceholder(&hint);
    return field;
  }
};

TEST_F(ControlsTest, ATapTurnsAToggleOverAndItsCheckmarkFollows) {
  Image& box = AddBox("Toggle", 0, 0, 50, 50, {1, 1, 1, 1});
  Toggle& toggle = box.gameObject().AddComponent<Toggle>();
  Image& check = AddBox(box.gameObject(), "Check", 10, 10, 30, 30, {1, 0, 0, 1});
  toggle.SetGraphic(&check);
  std::vector<bool> heard;
  toggle.onValueChanged.AddListener([&heard](bool on) { heard.push_back(on); });
  RunFrames(1);
  EXPECT_TRUE(At(25, 25).Near(kRed)) << "on at start, the checkmark shows";
  // (5, 5) is on the box but outside the checkmark, which covers 10 to 40, so this tap hits the
  // toggle's own image. The next one hits the checkmark and has to go up to the toggle.
  Tap(5, 5);
  EXPECT_FALSE(toggle.isOn());
  EXPECT_TRUE(Frame(25, 25).Near(kWhite)) << "off: only the box";
  Tap(25, 25);
  EXPECT_TRUE(toggle.isOn()) << "a tap on the checkmark reaches the toggle too";
  // The toggle is on here. The first call turns it off silently, which leaves the second with
  // nothing to change, so neither adds to the two values the taps gave.
  toggle.SetIsOnWithoutNotify(false);
  toggle.SetIsOn(false);
  EXPECT_EQ(heard, (std::vector<bool>{false, true})) << "no event without a change, none without notify";
}

TEST_F(ControlsTest, PressingAndDraggingSetASlidersValueAndItsFillAndHandleFollow) {
  // A 100-unit track from canvas (50, 100); the fill stretches over it, the handle is 10 wide.
  Image& track = AddBox("Slider", 50, 100, 100, 20, {0.2f, 0.2f, 0.2f, 1});
  Slider& slider = track.gameObject().AddComponent<Slider>();
  RectTransform& fill = AddElement(track.gameObject(), "Fill", {0, 0}, {1, 1}, {0, 0});
  fill.gameObject().AddComponent<Image>().SetColor({0, 1, 0, 1});
  // Anchored to the track's left edge and 10 wide. The slider moves it by its value: at 3 of 10
  // its middle is at x 50 + 30 = 80, so it covers 75 to 85.
  RectTransform& handle = AddElement(track.gameObject(), "Handle", {0, 0}, {0, 1}, {10, 10});
  handle.gameObject().AddComponent<Image>().SetColor({1, 0, 0, 1});
  slider.SetFillRect(&fill);
  slider.SetHandleRect(&handle);
  slider.SetMinValue(0);
  slider.SetMaxValue(10);
  std::vector<float> heard;
  slider.onValueChanged.AddListener([&heard](float v) { heard.push_back(v); });
  // The listener is already in place, so a value set from code is reported like a dragged one and
  // 3 is the first entry heard.
  slider.SetValue(3);
  RunFrames(1);
  EXPECT_TRUE(At(60, 110).Near(kGreen)) << "filled to 30%";
  EXPECT_TRUE(At(90, 110).Near({51, 51, 51, 255}, 2)) << "the track beyond: " << At(90, 110);
  EXPECT_TRUE(At(80, 110).Near(kRed)) << "the handle at 30%";

  // (120 - 50) / 100 is 0.7 of the track, and 0.7 of the range 0 to 10 is 7.
  PushMouse(SDL_MOUSEBUTTONDOWN, 120, 110);  // 70% along
  RunFrames(1);
  EXPECT_NEAR(slider.value(), 7, 1e-4);
  // The press began on the track, so the drag keeps hold of the slider although y 150 is above the
  // track's top at 120. Only x counts: (140 - 50) / 100 gives 9.
  PushMouse(SDL_MOUSEMOTION, 140, 150);  // dragged past 90%, off the track upwards: still counts
  RunFrames(1);
  EXPECT_NEAR(slider.value(), 9, 1e-4);
  // The move and the release arrive in one frame, and the move must still count. x 10 is left of
  // the track's start at 50, so the value stops at 0 instead of going to -4.
  PushMouse(SDL_MOUSEMOTION, 10, 110);  // past the start
  PushMouse(SDL_MOUSEBUTTONUP, 10, 110);
  RunFrames(1);
  EXPECT_EQ(slider.value(), 0);
  // Were the drag still held, x 100 would set 5.
  PushMouse(SDL_MOUSEMOTION, 100, 110);
  RunFrames(1);
  EXPECT_EQ(slider.value(), 0) << "moving after the release sets nothing";
  EXPECT_EQ(heard, (std::vector<float>{3, 7, 9, 0}));

  slider.SetWholeNumbers(true);
  // Rounded to the nearest whole number, not cut down to 4.
  slider.SetValue(4.6f);
  EXPECT_EQ(slider.value(), 5);
  slider.SetValue(99);
  EXPECT_EQ(slider.value(), 10) << "kept within its range";
  slider.SetInteractable(false);
  // A slider that took this tap would go to 1, as x 60 is 10% along.
  Tap(60, 110);
  EXPECT_EQ(slider.value(), 10) << "a progress bar does not follow taps";
  slider.SetDirection(SliderDirection::RightToLeft);
  // Code can still set the value while the slider takes no input. At 2 of 10 from the right the
  // fill covers x 130 to 150, so 145 is green and 60 is not.
  slider.SetValue(2);
  RunFrames(1);
  EXPECT_TRUE(At(145, 110).Near(kGreen)) << "right to left: the fill starts at the right";
  EXPECT_FALSE(At(60, 110).Near(kGreen));
}

TEST_F(ControlsTest, TypingGoesInAtTheCaretAndEditingKeysEditIt) {
  InputField& field = AddField();
  std::vector<std::string> changes, ends;
  field.onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
  field.onEndEdit.AddListener([&](const std::string& t) { ends.push_back(t); });
  RunFrames(1);
  EXPECT_FALSE(field.isFocused());
  Type("x");
  RunFrames(1);
  EXPECT_EQ(field.text(), "") << "typing before the field is tapped goes nowhere";
  // The middle of the field, which spans x 20 to 180 and y 200 to 240.
  Tap(100, 220);
  ASSERT_TRUE(field.isFocused());
  Type("Hi ");
  Type("中文");
  RunFrames(1);
  EXPECT_EQ(field.text(), "Hi 中文");
  // Each of the two Chinese characters takes three bytes in UTF-8. Deleting by bytes would leave a
  // broken character behind after two backspaces.
  Key(SDLK_BACKSPACE);
  Key(SDLK_BACKSPACE, true);  // held: it repeats
  RunFrames(1);
  EXPECT_EQ(field.text(), "Hi ") << "backspace deletes whole characters, not bytes";
  // The caret goes to 0, then to 1 after "H". Typing "o" gives "Hoi " with the caret at 2, and
  // delete takes the "i" after it without moving the caret.
  Key(SDLK_HOME);
  Key(SDLK_RIGHT);
  Type("o");
  Key(SDLK_DELETE);
  RunFrames(1);
  EXPECT_EQ(field.text(), "Ho ");
  EXPECT_EQ(field.caretPosition(), 2);
  Key(SDLK_RETURN);
  RunFrames(1);
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(ends, std::vector<std::string>{"Ho "});
  // Home and Right changed no text, so they have no entry. Two pieces typed in one frame still
  // count as two changes.
  EXPECT_EQ(changes, (std::vector<std::string>{"Hi ", "Hi 中文", "Hi 中", "Hi ", "Hoi ", "Ho "}))
      << "one change for each piece of typing and each edit";
}

TEST_F(ControlsTest, ANumericFieldRefusesWhatIsNotANumberAndTheLimitCapsTheLength) {
  InputField& field = AddField();
  field.SetContentType(ContentType::DecimalNumber);
  field.SetCharacterLimit(6);
  RunFrames(1);
  Tap(100, 220);
  // Kept one character at a time: "-", "1", "2", ".", "3", "4". That is already six characters, so
  // nothing of "5678" fits.
  Type("-1a2.3.4-");
  Type("5678");
  RunFrames(1);
  EXPECT_EQ(field.text(), "-12.34") << "letters, a second point and a late minus are left out; six at most";
  field.SetContentType(ContentType::IntegerNumber);
  // The filter also works on text set from code, and character by character: the point and the "e"
  // are dropped and the digits stay, giving 352 and not the value 350.
  field.SetText("3.5e2");
  EXPECT_EQ(field.text(), "352");
}

TEST_F(ControlsTest, ATapElsewhereEndsTheEditAndEscapePutsTheOldTextBack) {
  InputField& field = AddField();
  field.SetText("old");
  std::vector<std::string> ends;
  field.onEndEdit.AddListener([&](const std::string& t) { ends.push_back(t); });
  RunFrames(1);
  Tap(100, 220);
  // The typing goes in after the text that was there, so "old" becomes "older".
  Type("er");
  RunFrames(1);
  Tap(100, 380);  // nothing there
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(field.text(), "older");
  Tap(100, 220);
  // The text to go back to is the one at the start of this edit, "older", not the "old" from
  // before the first edit.
  Type("!!");
  Key(SDLK_ESCAPE);
  RunFrames(1);
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(field.text(), "older") << "escape takes back what this edit typed";
  // Escape also ends the edit and reports it, with the restored text and not with "older!!".
  EXPECT_EQ(ends, (std::vector<std::string>{"older", "older"}));
}

TEST_F(ControlsTest, TheCaretBlinksOnTheFrameClockAfterTheTextAndThePlaceholderShowsWhileEmpty) {
  InputField& field = AddField();
  Text& hint = *field.transform().Find("Hint")->gameObject().GetComponent<Text>();
  RunFrames(1);
  EXPECT_EQ(hint.tint().a, 1) << "the placeholder shows while the text is empty";
  Tap(100, 220);
  Type("MM");
  RunFrames(1);
  // The placeholder is hidden by its alpha alone; the object stays in place.
  EXPECT_EQ(hint.tint().a, 0);
  ASSERT_TRUE(field.caretShown());
  // The caret is a dark bar right after the text's last pen position.
  Text& text = *field.textComponent();
  const TextLayoutResult& layout = text.Layout();
  Vector3 corners[4];
  text.rectTransform().GetWorldCorners(corners);
  // The layout has a caret position for each place between characters, and index 2 is the one
  // after both letters. It is measured from the text's left edge, so the corner's x is added to
  // get a screen pixel.
  const int caretX = static_cast<int>(corners[0].x) + layout.caretX[2];
  const Rgba bar = At(caretX, 220);
  EXPECT_LT(bar.r, 80) << "the caret at x " << caretX << ": " << bar;
  EXPECT_TRUE(At(caretX + 4, 220).Near(kWhite)) << "nothing after it";
  // 600 ms is just past one half period, so the caret is off. Another 600 makes 1200, just past
  // the full period of about 1180, and it is on again.
  RunFor(600);  // half a blink period is about 590 ms
  EXPECT_FALSE(field.caretShown());
  EXPECT_TRUE(At(caretX, 220).Near(kWhite)) << "blinked off: " << At(caretX, 220);
  RunFor(600);
  EXPECT_TRUE(field.caretShown());
}

TEST_F(ControlsTest, ControlsLoadTheirFieldsAndReferencesFromATemplate) {
  // The references point to objects further down in the same template, such as "check" inside the
  // toggle's child, so they can only be resolved once those objects exist.
  const char* json = R"({
    "name": "Settings",
    "components": [{ "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } }],
    "children": [
      { "name": "Music", "id": "music", "components": [
        { "type": "RectTransform", "fields": { "sizeDelta": [40, 40] } },
        { "type": "Image" },
        { "type": "Toggle", "fields": { "isOn": false, "graphic": { "ref": "check" } } }
      ], "children": [{ "name": "Check", "id": "check", "components": [{ "type": "Image" }] }] },
      { "name": "Volume", "components": [
        { "type": "RectTransform" },
        { "type": "Slider", "fields": { "minValue": 0, "maxValue": 100, "wholeNumbers": true, "value": 40.4,
          "fillRect": { "ref": "fill" }, "direction": 2 } }
      ], "children": [{ "name": "Fill", "id": "fill", "components": [{ "type": "RectTransform" }] }] },
      { "name": "Level", "components": [
        { "type": "RectTransform" },
        { "type": "InputField", "fields": { "contentType": 2, "characterLimit": 3, "text": "12",
          "textComponent": { "ref": "levelText" } } }
      ], "children": [{ "name": "Text", "id": "levelText", "components": [{ "type": "Text" }] }] }
    ]
  })";
  auto t = Template::Parse(json, "Settings.json");
  ASSERT_TRUE(t);
  GameObject* go = Instantiate(*t, &canvas->transform());
  ASSERT_TRUE(go);
  RunFrames(1);
  Toggle* toggle = go->transform().Find("Music")->gameObject().GetComponent<Toggle>();
  ASSERT_TRUE(toggle && toggle->graphic());
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(toggle->graphic()->tint().a, 0) << "its checkmark hidden";
  Slider* slider = go->transform().Find("Volume")->gameObject().GetComponent<Slider>();
  ASSERT_TRUE(slider && slider->fillRect());
  EXPECT_EQ(slider->value(), 40) << "a whole-number slider rounds what the template gave";
  // A value of 40 in the range 0 to 100 fills 0.4 of the height, so the fill's upper anchor shows
  // both the direction and the value from the template.
  EXPECT_FLOAT_EQ(slider->fillRect()->anchorMax().y, 0.4f) << "bottom to top";
  InputField* field = go->transform().Find("Level")->gameObject().GetComponent<InputField>();
  ASSERT_TRUE(field && field->textComponent());
  EXPECT_EQ(field->textComponent()->text(), "12");
  // With rich text off, tags that a player types show as plain characters and are not read as
  // markup.
  EXPECT_FALSE(field->textComponent()->supportRichText());
}

}  // namespace
}  // namespace skewers::testing
