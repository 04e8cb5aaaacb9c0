#include "ScreensFixture.h"

namespace skewers::testing {

SKEWERS_REGISTER_COMPONENT(OpRecorder);

}  // namespace skewers::testing
