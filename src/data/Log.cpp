#include "data/Log.h"
