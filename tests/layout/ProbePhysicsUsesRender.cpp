// Must not compile: physics stands beside rendering, not above it.
#include "platform/render/Sprite.h"

int SkewersLayoutProbe() { return 0; }
