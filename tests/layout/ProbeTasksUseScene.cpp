// Must not compile: the task library stands below the scene model.
#include "platform/scene/GameObject.h"

int SkewersLayoutProbe() { return 0; }
