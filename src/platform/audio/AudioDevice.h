// AudioDevice: the one OpenAL Soft output device and context of the process.
//
// Opened on first use (the first source played), kept for the rest of the
// process, closed at exit. The game never fails to start for lack of sound: when the default
// device cannot be opened the null device ("No Output", which mixes and discards) is tried, and
// when that fails too the game runs silent; either fallback is logged once. With the
// environment variable SKEWERS_SOUND=off no device is opened and the game runs silent (the
// game's tests run so, their sounds following the virtual clock).
//
// Supports: one device and context, current on the main thread; asking whether sound is
// mixed at all (IsAvailable). Does not support: choosing a device, capture, device
// hot-plugging, use from other threads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skewers {

class AudioDevice {
 public:
  /// Opens the device and context if that was not tried yet; true when OpenAL calls may be
  /// made (a real or a null device is open). Main thread.
  static bool EnsureOpen();
  /// True when a device is open; never opens one.
  static bool IsAvailable();
  /// The name of the open device ("No Output" for the null device); empty when silent.
  static const std::string& DeviceName();

  /// Opens OpenAL Soft's loopback device instead of a sound card: nothing reaches a speaker,
  /// and RenderSamples mixes on demand, with no real-time wait (tests, recording). Only before
  /// anything else opened the device; false when that happened already or the extension
  /// (ALC_SOFT_loopback) is missing. Mono 16-bit at `frequency` Hz.
  static bool OpenLoopback(int frequency = 44100);
  /// Mixes the next `frames` frames of the loopback device; empty when it is not open.
  static std::vector<std::int16_t> RenderSamples(int frames);
};

}  // namespace skewers
