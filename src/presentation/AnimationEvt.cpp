/*
 * Each operation looks up its manager at the moment it is called and does nothing when that
 * manager is not registered, so an animation event arriving at such a time is dropped without a
 * message.
 */
#include "presentation/AnimationEvt.h"

#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "platform/scene/Reflect.h"
#include "services/AudioMgr.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(AnimationEvt);

void AnimationEvt::播放声音(std::string_view name) {
  if (AudioMgr* audio = Game::GetMgr<AudioMgr>()) audio->TryPlay(name, true, 1, 1, false, -1);
}

void AnimationEvt::事件(std::string_view name) {
  if (DelegateMgr* bus = Game::GetMgr<DelegateMgr>()) bus->FireAction(name);
}

void AnimationEvt::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Op("播放声音", [this](const OpArgs& a) { 播放声音(a.text()); });
  r.Op("事件", [this](const OpArgs& a) { 事件(a.text()); });
}

}  // namespace skewers
