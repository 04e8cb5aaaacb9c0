#include "platform/Engine.h"
int main() {
  skewers::Engine engine;
  engine.RunFrames(3);
  return 0;
}
