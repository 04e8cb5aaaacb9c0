// PopUpMessage: the pop-up action of the button components — open the pop-up window "弹窗"
// and send it a text to show, as the typed event String_弹窗信息.
//
// The text goes out one frame after the window is asked for. When the pop-up has not had its
// first frame by then (its template is still loading, or it was made just now), the text waits
// for it — at most 2 s — so the pop-up's screen, which listens from its first frame on, hears it
// even the first time. A pop-up that cannot be made ends the routine with the window manager's
// error (reported as an unobserved task error). Without a window manager or event bus the text
// goes nowhere.
#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/tasks/Task.h"

namespace skewers {

/// Opens "弹窗" and sends it `text` (see the header). Bound to `owner`: ends with it.
Task<> ShowPopUpMessage(Component& owner, std::string text);

}  // namespace skewers
