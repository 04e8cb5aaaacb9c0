// Clicks for the tests: a left-button press and its release pushed onto SDL's event queue, which
// Input takes in the next frame, as a player's click arrives.
#pragma once

#include <SDL.h>

namespace skewers::testing {

/// Pushes a left-button press and its release at window point (x, y), origin top-left.
inline void PushClick(int x, int y) {
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
}

}  // namespace skewers::testing
