/*
 * Edits one line of text as code points: an edit decodes text_ from UTF-8, changes the characters
 * at caret_ and encodes them back. Typed text passes from OnUpdateSelected through Insert, Accept
 * and Changed, which stores it, refreshes the display through Show and then calls onValueChanged.
 * Focus begins in ActivateInputField and ends in EndEdit, whether a key, a deselect, a call or a
 * disable brings that about. The selection callbacks lead back into these two methods, so both set
 * focused_ before they touch the EventSystem.
 */
#include "platform/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "platform/base/FrameProfile.h"
#include "platform/scene/Reflect.h"
#include "platform/system/Input.h"
#include "platform/tasks/Time.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/TextLayout.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(InputField);

namespace {
std::string Encode(const std::vector<std::uint32_t>& chars) {
  std::string out;
  for (std::uint32_t c : chars) AppendUtf8(out, c);
  return out;
}
bool IsDigit(std::uint32_t c) { return c >= '0' && c <= '9'; }
}  // namespace

void InputField::Awake() {
  Selectable::Awake();
  onValueChanged.SetOwner(this, "onValueChanged");
  onEndEdit.SetOwner(this, "onEndEdit");
  if (Text* t = textComponent_.Get()) t->SetSupportRichText(false);
  caret_ = static_cast<int>(DecodeUtf8(text_).size());
  Show();
}

// Tries each character against a copy of the text that grows as characters pass, so the rules also
// hold within one typed run: a DecimalNumber field that is empty keeps "1.23" of "1.2.3". With "5"
// and the caret at 0, typing "-3" gives "-35", because the minus moves the insertion place on to
// 1.
std::vector<std::uint32_t> InputField::Accept(const std::vector<std::uint32_t>& typed) const {
  std::vector<std::uint32_t> current = DecodeUtf8(text_);
  std::vector<std::uint32_t> out;
  int at = caret_;
  for (std::uint32_t c : typed) {
    if (c == '\n' || c == '\r' || c == '\t' || c < 0x20) continue;  // one line of text
    bool ok = true;
    if (contentType_ != ContentType::Standard) {
      const bool hasMinus = std::find(current.begin(), current.end(), static_cast<std::uint32_t>('-')) != current.end();
      const bool hasPoint = std::find(current.begin(), current.end(), static_cast<std::uint32_t>('.')) != current.end();
      ok = IsDigit(c) || (c == '-' && at == 0 && !hasMinus) ||
           (c == '.' && contentType_ == ContentType::DecimalNumber && !hasPoint);
      // Nothing may go before a leading minus.
      if (ok && at == 0 && !current.empty() && current.front() == '-') ok = false;
    }
    if (ok && characterLimit_ > 0 && static_cast<int>(current.size()) >= characterLimit_) ok = false;
    if (!ok) continue;
    current.insert(current.begin() + at, c);
    out.push_back(c);
    ++at;
  }
  return out;
}

void InputField::SetText(std::string text) {
  // The comparison comes after filtering, so a text that is cut down to the one already there
  // notifies nobody.
  const std::string old = text_;
  SetTextWithoutNotify(std::move(text));
  if (text_ != old) onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string text) {
  // Accept judges against text_ and caret_, so both are emptied first and the new text is filtered
  // as if typed into an empty field.
  text_.clear();
  caret_ = 0;
  const std::vector<std::uint32_t> accepted = Accept(DecodeUtf8(text));
  text_ = Encode(accepted);
  caret_ = static_cast<int>(accepted.size());
  Show();
}

// Callers move caret_ before calling this, since Show draws the caret and listeners may read it.
// The text is stored before onValueChanged runs, so a listener sees the new value.
void InputField::Changed(std::vector<std::uint32_t> chars) {
  const std::string next = Encode(chars);
  if (next == text_) return;
  text_ = next;
  blinkStart_ = Time::unscaledTime();  // the caret shows at once after an edit
  Show();
  onValueChanged.Invoke(text_);
}

void InputField::Insert(const std::string& typed) {
  const std::vector<std::uint32_t> accepted = Accept(DecodeUtf8(typed));
  if (accepted.empty()) return;
  std::vector<std::uint32_t> chars = DecodeUtf8(text_);
  chars.insert(chars.begin() + caret_, accepted.begin(), accepted.end());
  caret_ += static_cast<int>(accepted.size());
  Changed(std::move(chars));
}

void InputField::OnUpdateSelected(const std::vector<TextInputEvent>& events) {
  if (!focused_) return;
  for (const TextInputEvent& e : events) {
    if (!focused_) return;  // an earlier key ended the edit
    if (!e.text.empty()) {
      Insert(e.text);
      continue;
    }
    // Decoded afresh for each key, because a listener called for an earlier event may have
    // replaced the text; the clamp then keeps the caret inside it.
    std::vector<std::uint32_t> chars = DecodeUtf8(text_);
    const int n = static_cast<int>(chars.size());
    caret_ = std::clamp(caret_, 0, n);
    switch (e.key) {
      case SDLK_BACKSPACE:
        if (caret_ > 0) {
          chars.erase(chars.begin() + caret_ - 1);
          --caret_;
          Changed(std::move(chars));
        }
        break;
      case SDLK_DELETE:
        if (caret_ < n) {
          chars.erase(chars.begin() + caret_);
          Changed(std::move(chars));
        }
        break;
      case SDLK_LEFT:
        caret_ = std::max(0, caret_ - 1);
        break;
      case SDLK_RIGHT:
        caret_ = std::min(n, caret_ + 1);
        break;
      case SDLK_HOME:
        caret_ = 0;
        break;
      case SDLK_END:
        caret_ = n;
        break;
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
        EndEdit(false);
        break;
      case SDLK_ESCAPE:
        EndEdit(true);
        break;
      default:
        break;
    }
    // Restarting the blink keeps the caret visible while it is being moved, even when the text
    // stays the same.
    blinkStart_ = Time::unscaledTime();
  }
  Show();
}

void InputField::ActivateInputField() {
  if (focused_ || !IsInteractable()) return;
  focused_ = true;
  // Kept for escape, which puts this text back in EndEdit.
  before_ = text_;
  caret_ = static_cast<int>(DecodeUtf8(text_).size());
  blinkStart_ = Time::unscaledTime();
  Input::StartTextInput();
  if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() != &gameObject())
    es->SetSelectedGameObject(&gameObject());
  Show();
}

void InputField::DeactivateInputField() { EndEdit(false); }

// focused_ is cleared first: if dropping the selection calls OnDeselect, the nested EndEdit
// returns at once and onEndEdit is not called twice. A revert reports its change through
// onValueChanged before onEndEdit delivers the final text.
void InputField::EndEdit(bool revert) {
  if (!focused_) return;
  focused_ = false;
  Input::StopTextInput();
  if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == &gameObject())
    es->SetSelectedGameObject(nullptr);
  if (revert && text_ != before_) {
    text_ = before_;
    onValueChanged.Invoke(text_);
  }
  // The restored text may be shorter than the edited one, so the caret is pulled back to its end
  // if needed.
  caret_ = std::min(caret_, static_cast<int>(DecodeUtf8(text_).size()));
  Show();
  onEndEdit.Invoke(text_);
}

void InputField::OnSelect() { ActivateInputField(); }
void InputField::OnDeselect() { EndEdit(false); }

// Ends a running edit with its text kept, so SDL's text input does not stay on for a disabled
// field.
void InputField::OnDisable() {
  EndEdit(false);
  Selectable::OnDisable();
}

// The caret shows in the first half of each period, counted from blinkStart_. At the default rate
// of 0.85 a period lasts about 1.18 seconds, so it is on for about 0.59. A rate of zero or less
// keeps it steady.
bool InputField::caretShown() const {
  if (!focused_) return false;
  if (caretBlinkRate_ <= 0) return true;
  const double period = 1.0 / caretBlinkRate_;
  return std::fmod(Time::unscaledTime() - blinkStart_, period) < period / 2;
}

// Show runs in every late update because the blink changes with time alone, without any event.
void InputField::LateUpdate() {
  const ProfileScope profile(FrameSection::UI);
  Selectable::LateUpdate();
  Show();
}

void InputField::Show() {
  if (Text* t = textComponent_.Get()) {
    t->SetText(text_);
    t->SetCaret(caretShown(), caret_, caretColor_, caretWidth_);
  }
  // The placeholder is hidden through its alpha, so its object stays active.
  if (Graphic* p = placeholder_.Get()) p->SetTint({1, 1, 1, text_.empty() ? 1.0f : 0.0f});
}

void InputField::Reflect(Reflector& r) {
  Selectable::Reflect(r);
  r.Field("text", text_);
  r.Field("contentType", contentType_);
  r.Field("characterLimit", characterLimit_);
  r.Field("textComponent", textComponent_);
  r.Field("placeholder", placeholder_);
  r.Field("caretColor", caretColor_);
  r.Field("caretWidth", caretWidth_);
  r.Field("caretBlinkRate", caretBlinkRate_);
  ReflectEvent(r, "onValueChanged", onValueChanged);
  ReflectEvent(r, "onEndEdit", onEndEdit);
}

}  // namespace skewers
