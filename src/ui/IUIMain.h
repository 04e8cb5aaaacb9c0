// IUIMain: a window, the holder of the screen components it tells when it shows and closes
// (IMain<IUISub>). UIMain is the game's window.
#pragma once

#include "ui/IMain.h"

namespace skewers {

class IUISub;

class IUIMain : public IMain<IUISub> {
 protected:
  IUIMain() = default;
};

}  // namespace skewers
