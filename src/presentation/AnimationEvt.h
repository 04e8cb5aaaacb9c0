// AnimationEvt: relays animation events to the audio manager and the event bus.
//
// Operations (for animation events and designer-bound callbacks):
//   "播放声音"(name)  plays the sound effect `name` through AudioMgr (restart, pitch 1,
//                     volume 1, no loop, any clip of the key), when the audio manager exists;
//   "事件"(name)      fires the key-only event `name` on the event bus, without target.
#pragma once

#include <string_view>

#include "core/QuilMono.h"

namespace skewers {

class AnimationEvt : public QuilMono {
  SKEWERS_TYPE(AnimationEvt, QuilMono, "Pellow.Common.AnimationEvt")

 public:
  /// Plays the sound effect `name` when AudioMgr is registered.
  void 播放声音(std::string_view name);
  /// Fires the key-only event `name` on the event bus, without target.
  void 事件(std::string_view name);
  void Reflect(Reflector& r) override;
};

}  // namespace skewers
