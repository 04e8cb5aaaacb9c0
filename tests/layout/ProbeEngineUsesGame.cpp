// Must not compile: the engine includes nothing of the game.
#include "gameplay/Level.h"

int SkewersLayoutProbe() { return 0; }
