/*
 * Registers the fixture's two test components with the engine.
 */
#include "ScreensFixture.h"

namespace skewers::testing {

SKEWERS_REGISTER_COMPONENT(OpRecorder);
SKEWERS_REGISTER_COMPONENT(PopTextSub);

}  // namespace skewers::testing
