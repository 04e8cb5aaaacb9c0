// InputField: a line of text the player types into. A tap selects it (and starts SDL's text
// input); typed text goes in at the caret, which blinks on the frame clock; return, a tap
// elsewhere or deselecting ends the edit and calls onEndEdit; escape ends it too and puts back
// the text it had before. Every change calls onValueChanged.
//
// Editing keys: backspace deletes the character before the caret, delete the one after; left,
// right, home and end move the caret. Positions count characters (code points), not bytes.
//
// Content types: Standard takes anything; IntegerNumber takes digits and a leading minus;
// DecimalNumber takes digits, a leading minus and one point. What a type refuses is left out of
// the typed text; characterLimit (0: none) caps the length. The text shows in textComponent
// (its markup switched off, so typed angle brackets stay text) and the placeholder graphic shows
// while the text is empty.
//
// Supports: UTF-8 text of any script SDL's text input delivers, the three content types, caret
// colour and width. Does not support: selecting a range, copy and paste, several lines,
// password masking, text being composed by an input method.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvent.h"

namespace skewers {

enum class ContentType : std::int32_t { Standard = 0, IntegerNumber = 2, DecimalNumber = 3 };

class InputField final : public Selectable, public ISelectHandler {
  SKEWERS_TYPE(InputField, Selectable, "Skewers.UI.InputField")

 public:
  /// Called with the text after every change.
  UIEvent<std::string> onValueChanged;
  /// Called with the text when an edit ends.
  UIEvent<std::string> onEndEdit;

  const std::string& text() const { return text_; }
  /// Sets the text (filtered by the content type and limit); calls onValueChanged when it changes.
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);
  ContentType contentType() const { return contentType_; }
  void SetContentType(ContentType t) { contentType_ = t; }
  int characterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int n) { characterLimit_ = n; }
  Text* textComponent() const { return textComponent_.Get(); }
  void SetTextComponent(Text* t) { textComponent_ = t; }
  Graphic* placeholder() const { return placeholder_.Get(); }
  void SetPlaceholder(Graphic* g) { placeholder_ = g; }

  /// True while the field is being edited.
  bool isFocused() const { return focused_; }
  /// The caret's position in characters (0: before the first).
  int caretPosition() const { return caret_; }
  /// True when the caret is drawn in this frame (it blinks while focused).
  bool caretShown() const;

  /// Starts editing (as a tap does), when the field reacts.
  void ActivateInputField();
  /// Ends editing, keeping the text.
  void DeactivateInputField();

  void OnSelect() override;
  void OnDeselect() override;
  void OnUpdateSelected(const std::vector<TextInputEvent>& events) override;
  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;
  void Reflect(Reflector& r) override;

 private:
  /// `codepoints` with what the content type refuses (at the caret's place) left out.
  std::vector<std::uint32_t> Accept(const std::vector<std::uint32_t>& typed) const;
  void Insert(const std::string& typed);
  void Changed(std::vector<std::uint32_t> chars);
  void EndEdit(bool revert);
  void Show();

  std::string text_;
  ContentType contentType_ = ContentType::Standard;
  std::int32_t characterLimit_ = 0;
  Ref<Text> textComponent_;
  Ref<Graphic> placeholder_;
  Color caretColor_{0.2f, 0.2f, 0.2f, 1};
  float caretWidth_ = 2;
  float caretBlinkRate_ = 0.85f;
  bool focused_ = false;
  int caret_ = 0;
  double blinkStart_ = 0;
  std::string before_;
};

}  // namespace skewers
