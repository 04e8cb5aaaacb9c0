/*
 * Records each dialog, and gets the rate answer either from the installed responder or from a
 * modal SDL message box. The responder is one static for the whole process, while the records are
 * kept per engine run through RunStatic. A set responder means no box opens: rate dialogs take its
 * answer and alerts return once recorded.
 */
#include "platform/system/Dialogs.h"

#include <SDL.h>

#include "platform/base/Debug.h"
#include "platform/scene/RunStatic.h"
#include "platform/tasks/Time.h"

namespace skewers {
namespace {

Dialogs::RateResponder& Responder() {
  static Dialogs::RateResponder responder;
  return responder;
}

std::vector<DialogRecord>& Record() { return RunStatic<std::vector<DialogRecord>>(); }

// The flag is shared by both dialog kinds and is not reset, so later failures in the same process
// stay silent.
void LogNoBoxOnce() {
  static bool logged = false;
  if (logged) return;
  logged = true;
  Debug::LogWarning(std::string("Dialogs: cannot show a message box (") + SDL_GetError() +
                    "); dialogs are dismissed without an answer");
}

}  // namespace

void Dialogs::SetResponder(RateResponder responder) { Responder() = std::move(responder); }

void Dialogs::SetScriptedAnswer(std::string code) {
  // An empty code becomes no answer, so ShowRateDialog skips its callback; other codes, such as
  // "1", pass through unchecked.
  SetResponder([code = std::move(code)](const RateDialogRequest&) -> std::optional<std::string> {
    if (code.empty()) return std::nullopt;
    return code;
  });
}

const std::vector<DialogRecord>& Dialogs::Shown() { return Record(); }

void Dialogs::ShowRateDialog(const RateDialogRequest& request, const std::function<void(const std::string&)>& onAnswer) {
  DialogRecord r;
  r.kind = DialogRecord::Kind::Rate;
  r.title = request.title;
  r.message = request.message;
  r.buttons = {request.positive, request.neutral, request.negative};
  r.appId = request.appId;
  r.frame = Time::frameCount();
  if (Responder()) {
    r.answer = Responder()(request);
  } else {
    // SDL lays buttons out in array order; the ids are the answer codes.
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, request.positive.c_str()},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, request.neutral.c_str()},
        {0, 2, request.negative.c_str()},
    };
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, nullptr, request.title.c_str(), request.message.c_str(),
                                 3, buttons, nullptr};
    // Stays -1 when the box closes without a button, which leaves the answer unset. Pressing the
    // neutral button gives 1, hence "1".
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) LogNoBoxOnce();
    else if (pressed >= 0 && pressed <= 2) r.answer = std::to_string(pressed);
  }
  // Stored before the callback, so the callback finds this dialog in Shown, and dialogs it opens
  // are listed after it.
  Record().push_back(r);
  if (r.answer && onAnswer) onAnswer(*r.answer);
}

void Dialogs::ShowAlert(const AlertRequest& request) {
  DialogRecord r;
  r.kind = DialogRecord::Kind::Alert;
  r.title = request.title;
  r.message = request.message;
  r.buttons = {request.button};
  r.frame = Time::frameCount();
  Record().push_back(r);
  if (Responder()) return;
  // Both flags sit on the one button, so Return and Escape each dismiss the alert.
  const SDL_MessageBoxButtonData button{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                                        0, request.button.c_str()};
  const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, nullptr, request.title.c_str(), request.message.c_str(),
                               1, &button, nullptr};
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) LogNoBoxOnce();
}

}  // namespace skewers
