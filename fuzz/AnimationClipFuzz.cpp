// Animation clips: any JSON object is read into a clip or refused with an error naming where
// it stands; what is read has a finite length, one to four channels per curve, keys and events
// sorted by time, and samples to finite values at any time.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/animation/AnimationClip.h"
#include "platform/base/Debug.h"
#include "platform/base/JsonText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (skewers::Debug::SetTerminalLevel(skewers::LogLevel::None), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  nlohmann::json json;
  skewers::JsonText::Fault fault;
  if (!skewers::JsonText::Parse(text, json, fault)) return 0;
  std::string error;
  const auto clip = skewers::AnimationClip::FromJson(json, "Fuzz", "fuzz.json: clips.Fuzz", error);
  if (!clip) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (!std::isfinite(clip->length()) || clip->length() < 0) std::abort();
  for (const auto& curve : clip->curves()) {
    if (curve.channels < 1 || curve.channels > 4 || curve.firstChannel < 0 || curve.firstChannel + curve.channels > 4)
      std::abort();
    if (curve.keys.empty()) std::abort();
    if (!std::is_sorted(curve.keys.begin(), curve.keys.end(),
                        [](const auto& a, const auto& b) { return a.time < b.time; }))
      std::abort();
    const double times[] = {-1.0, 0.0, curve.keys.front().time, curve.keys.back().time, clip->length() * 0.5,
                            clip->length() + 1};
    for (double t : times) {
      for (bool step : {false, true}) {
        float out[4] = {0, 0, 0, 0};
        curve.Sample(static_cast<float>(t), step, out);
        for (int c = 0; c < curve.channels; ++c)
          if (!std::isfinite(out[c])) std::abort();
      }
    }
  }
  if (!std::is_sorted(clip->events().begin(), clip->events().end(),
                      [](const auto& a, const auto& b) { return a.time < b.time; }))
    std::abort();
  for (const auto& event : clip->events())
    if (!std::isfinite(event.time) || event.time < 0) std::abort();
  return 0;
}
