#include "platform/system/Haptics.h"

#include <SDL.h>

#include <array>

#include "platform/base/Debug.h"
#include "platform/scene/RunStatic.h"
#include "platform/tasks/Time.h"

namespace skewers {
namespace {

// Strengths are fractions of full power; lengths are what a hand notices as a tick (selection),
// a knock (impacts, heavier and longer with weight) or a message (success, warning, failure).
constexpr std::array<Rumble, 7> kRumbles = {{
    {0, 0x3000, 20},        // Selection: a faint tick on the light motor
    {0x4000, 0x8000, 120},  // Success
    {0x8000, 0x6000, 180},  // Warning
    {0xC000, 0x8000, 260},  // Failure: the longest, strongest message
    {0x2000, 0x6000, 35},   // LightImpact
    {0x6000, 0x9000, 50},   // MediumImpact
    {0xC000, 0xC000, 70},   // HeavyImpact
}};

struct Controllers {
  bool tried = false;
  bool available = false;
  SDL_GameController* pad = nullptr;
};

Controllers& Pads() {
  static Controllers c;
  return c;
}

SDL_GameController* FirstController() {
  Controllers& c = Pads();
  if (!c.tried) {
    c.tried = true;
    c.available = SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0 || SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!c.available) Debug::LogWarning(std::string("Haptics: no game-controller support (") + SDL_GetError() + ")");
  }
  if (!c.available) return nullptr;
  if (c.pad && SDL_GameControllerGetAttached(c.pad)) return c.pad;
  if (c.pad) SDL_GameControllerClose(c.pad);
  c.pad = nullptr;
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i) && (c.pad = SDL_GameControllerOpen(i))) break;
  return c.pad;
}

std::vector<HapticRequest>& Recorded() { return RunStatic<std::vector<HapticRequest>>(); }

}  // namespace

Rumble Haptics::RumbleOf(std::int32_t kind) {
  if (kind < 0 || kind >= static_cast<std::int32_t>(kRumbles.size())) return {};
  return kRumbles[static_cast<std::size_t>(kind)];
}

void Haptics::Play(std::int32_t kind) {
  HapticRequest r;
  r.kind = kind;
  r.frame = Time::frameCount();
  r.rumble = RumbleOf(kind);
  if (r.rumble.durationMs > 0)
    if (SDL_GameController* pad = FirstController())
      r.delivered = SDL_GameControllerRumble(pad, r.rumble.lowFrequency, r.rumble.highFrequency, r.rumble.durationMs) == 0;
  auto& list = Recorded();
  if (list.size() >= kMaxRecorded) list.erase(list.begin());
  list.push_back(r);
}

const std::vector<HapticRequest>& Haptics::Requests() { return Recorded(); }

void Haptics::ClearRequests() { Recorded().clear(); }

}  // namespace skewers
