#include "platform/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdlib>
#include <string_view>

#include "platform/base/Debug.h"

namespace skewers {
namespace {

extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// On a machine without sound, OpenAL Soft's probing makes ALSA and OpenAL itself print a dozen
// lines to stderr. The game reports the missing sound once, in its own words, so both are
// quieted before the first OpenAL call — unless the player asked for OpenAL's log.
void QuietenSoundLibraries() {
  setenv("ALSOFT_LOGLEVEL", "0", /*overwrite=*/0);
  // ALSA is loaded by OpenAL at run time; load it here to give it a silent error handler.
  if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
      set(&IgnoreAlsaError);
    // Kept loaded for the whole process: OpenAL goes on using the same library.
  }
}

// SKEWERS_SOUND=off asks for no device at all: sources then keep their state on the engine's
// clock, so that on the virtual clock of a headless run or a test a clip ends when the game's
// time says, not when a device mixing in real time has got through it.
bool SoundSwitchedOff() {
  const char* v = std::getenv("SKEWERS_SOUND");
  return v && std::string_view(v) == "off";
}

// The process's device. Its destructor runs at exit, after every engine is gone; clips
// released later check IsAvailable() before deleting their buffers.
struct DeviceState {
  bool tried = false;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::string name;
  bool loopback = false;

  ~DeviceState() {
    if (context) {
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
    context = nullptr;
    device = nullptr;
  }

  bool OpenNamed(const char* deviceName) {
    ALCdevice* d = alcOpenDevice(deviceName);
    if (!d) return false;
    ALCcontext* c = alcCreateContext(d, nullptr);
    if (!c || alcMakeContextCurrent(c) != ALC_TRUE) {
      if (c) alcDestroyContext(c);
      alcCloseDevice(d);
      return false;
    }
    device = d;
    context = c;
    // ALC_ALL_DEVICES_SPECIFIER names the back end's device ("Wave File Writer", "No Output");
    // ALC_DEVICE_SPECIFIER may only name the library.
    const ALCchar* n = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE
                           ? alcGetString(d, ALC_ALL_DEVICES_SPECIFIER)
                           : alcGetString(d, ALC_DEVICE_SPECIFIER);
    name = n ? n : "";
    return true;
  }
};

DeviceState& State() {
  static DeviceState state;
  return state;
}

}  // namespace

bool AudioDevice::EnsureOpen() {
  DeviceState& s = State();
  if (s.tried) return s.device != nullptr;
  s.tried = true;
  if (SoundSwitchedOff()) {
    Debug::Log("Audio: SKEWERS_SOUND=off: the game runs silent");
    return false;
  }
  QuietenSoundLibraries();
  if (s.OpenNamed(nullptr)) return true;
  // OpenAL Soft's null back end: sources behave as with a sound card, nothing is heard.
  if (s.OpenNamed("No Output")) {
    Debug::LogWarning("Audio: no sound device could be opened; playing on the null device (silent)");
    return true;
  }
  Debug::LogWarning("Audio: no sound device could be opened; the game runs silent");
  return false;
}

bool AudioDevice::IsAvailable() { return State().device != nullptr; }

bool AudioDevice::OpenLoopback(int frequency) {
  DeviceState& s = State();
  if (s.tried) return s.loopback && s.device;
  s.tried = true;
  QuietenSoundLibraries();
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) return false;
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  if (!open) return false;
  ALCdevice* d = open(nullptr);
  if (!d) return false;
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                          ALC_FREQUENCY, frequency, 0};
  ALCcontext* c = alcCreateContext(d, attrs);
  if (!c || alcMakeContextCurrent(c) != ALC_TRUE) {
    if (c) alcDestroyContext(c);
    alcCloseDevice(d);
    return false;
  }
  s.device = d;
  s.context = c;
  s.loopback = true;
  s.name = "Loopback";
  return true;
}

std::vector<std::int16_t> AudioDevice::RenderSamples(int frames) {
  DeviceState& s = State();
  if (!s.loopback || !s.device || frames <= 0) return {};
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(s.device, "alcRenderSamplesSOFT"));
  if (!render) return {};
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
  render(s.device, out.data(), frames);
  return out;
}

const std::string& AudioDevice::DeviceName() { return State().name; }

}  // namespace skewers
