/*
 * Registers the trace components so that fixture templates can build them.
 */
#include "UiFixture.h"

namespace skewers::testing {

SKEWERS_REGISTER_COMPONENT(TraceSub);
SKEWERS_REGISTER_COMPONENT(OtherTraceSub);

}  // namespace skewers::testing
