// Sprite settings (.meta files): any text is read or refused; what is read is finite, with a
// positive pixels-per-unit and no negative border.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/render/Sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  skewers::SpriteSettings settings;
  std::string error;
  if (!skewers::Sprite::ParseSettings(text, settings, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  const float values[] = {settings.pixelsPerUnit, settings.pivot.x,      settings.pivot.y,    settings.borderLeft,
                          settings.borderBottom,  settings.borderRight, settings.borderTop};
  for (float v : values)
    if (!std::isfinite(v)) std::abort();
  if (!(settings.pixelsPerUnit > 0) || settings.borderLeft < 0 || settings.borderBottom < 0 ||
      settings.borderRight < 0 || settings.borderTop < 0)
    std::abort();
  return 0;
}
