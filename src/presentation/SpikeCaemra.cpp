/*
 * Turns game events into camera zooms. Init subscribes the reactions and measures oriSize, which
 * the handlers read when they fire, so they pick up the later measurement. ZoomTo tweens, SetSize
 * jumps, and the two coroutines combine them.
 */
#include "presentation/SpikeCaemra.h"

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "platform/animation/Tween.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(SpikeCaemra);

void SpikeCaemra::Start() { Init(); }

Task<> SpikeCaemra::Init() {
  if (Game::GetMgr(bus_)) {
    bus_->SubAcion(this, [this] { ZoomTo(oriSize * 0.7f, 0.5f); }, AllEvent::Evt_Start);
    bus_->SubAcion(this, [this] { ZoomInFromClose(); }, AllEvent::BeforeStart);
    bus_->SubAcion(this, [this] { ZoomTo(oriSize * 0.7f, 0.6f); }, AllEvent::Win);
    bus_->SubAcion(this, [this] { ZoomTo(oriSize * 0.7f, 0.6f); }, AllEvent::Lose);
    bus_->SubAcion(this, [this] { ZoomTo(oriSize, 0.5f); }, AllEvent::Evt_Revive);
    bus_->SubAcion(this, [this] { ZoomInFromFar(600, false); }, AllEvent::Evt_CloseInGameUI);
    bus_->SubAcion(this, [this] { ZoomInFromFar(0, true); }, AllEvent::Evt_GameActive);
  }
  if (cam) oriSize = cam->orthographicSize();
  co_await NextFrame();
  // Replaces the first reading, which serves only reactions that fire before this frame.
  if (cam) oriSize = cam->orthographicSize();
}

void SpikeCaemra::ZoomTo(float size, float seconds) {
  if (cam) DOOrthoSize(*cam, size, seconds);
}

void SpikeCaemra::SetSize(float size) {
  if (cam) cam->SetOrthographicSize(size);
}

Task<> SpikeCaemra::ZoomInFromClose() {
  // With oriSize 10 the size jumps to 7, and the tween back to 10 starts a frame later.
  SetSize(oriSize * 0.7f);
  co_await NextFrame();
  ZoomTo(oriSize, 0.8f);
}

Task<> SpikeCaemra::ZoomInFromFar(std::int64_t waitMs, bool waitFrame) {
  // waitMs counts only when waitFrame is false; the (0, true) call waits one frame.
  if (waitFrame) co_await NextFrame();
  else co_await Delay(waitMs);
  SetSize(oriSize * 0.6f);
  co_await NextFrame();
  ZoomTo(oriSize, 1.2f);
}

void SpikeCaemra::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("cam", cam);
  r.Field("oriSize", oriSize);
}

}  // namespace skewers
