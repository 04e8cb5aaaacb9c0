// Animator controllers (with their clips): any text is read into a controller or refused with
// an error naming the file; it never crashes, and every number a controller keeps is finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorController.h"
#include "platform/base/Debug.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (skewers::Debug::SetTerminalLevel(skewers::LogLevel::None), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto controller = skewers::AnimatorController::Parse(text, "fuzz.json", error);
  if (!controller) {
    if (error.rfind("AnimatorController error in fuzz.json", 0) != 0) std::abort();
    return 0;
  }
  for (const auto& state : controller->states()) {
    if (!std::isfinite(state.speed)) std::abort();
    if (state.clip && !std::isfinite(state.clip->length())) std::abort();
  }
  return 0;
}
