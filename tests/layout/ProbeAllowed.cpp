// Compiles: physics may use the scene model, the task library and the base below it.
#include "platform/base/Math.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Component.h"
#include "platform/tasks/Task.h"

int SkewersLayoutProbeAllowed() { return 0; }
