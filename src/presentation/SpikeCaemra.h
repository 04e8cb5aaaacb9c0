// SpikeCaemra: zooms the gameplay camera with the phases of play.
//
// Before its first frame it subscribes its reactions and takes the camera's orthographic size
// as the zoom reference `oriSize`, and again one frame later (after the screen fit has run).
// Each reaction tweens the size, relative to `oriSize`, with the default ease:
//
//   "Evt-开始游戏"       to 0.7 × oriSize in 0.5 s
//   "游戏开始前"         0.7 × oriSize at once; one frame later to oriSize in 0.8 s
//   "游戏胜利", "游戏失败" to 0.7 × oriSize in 0.6 s
//   "Evt-游戏复活"       to oriSize in 0.5 s
//   "Evt-关闭游戏内UI"   600 ms later 0.6 × oriSize at once; one frame later to oriSize in 1.2 s
//   "Evt-游戏启动"       one frame later 0.6 × oriSize at once; one frame later to oriSize in 1.2 s
//
// No running zoom is stopped when a new one starts; each zooms from wherever the camera is.
// Template field: "cam" (the camera, designer-set).
#pragma once

#include "core/QuilMono.h"
#include "platform/render/Camera.h"
#include "platform/tasks/Task.h"

namespace skewers {

class DelegateMgr;

class SpikeCaemra : public QuilMono {
  SKEWERS_TYPE(SpikeCaemra, QuilMono, "Pellow.Common.SpikeCaemra")

 public:
  /// The camera zoomed (designer-set); without one every reaction does nothing.
  Ref<Camera> cam;
  /// The fitted orthographic size the zooms are relative to (world units).
  float oriSize = 0;

  /// Fetches the event bus, subscribes the reactions, reads oriSize now and one frame later.
  void Start() override;
  void Reflect(Reflector& r) override;

 private:
  Task<> Init();
  /// Tweens the camera's size to `size` over `seconds` (nothing without a camera).
  void ZoomTo(float size, float seconds);
  /// Sets the camera's size at once.
  void SetSize(float size);
  /// 0.7 × oriSize at once, then to oriSize in 0.8 s a frame later.
  Task<> ZoomInFromClose();
  /// Waits `waitMs`, then 0.6 × oriSize at once, a frame later to oriSize in 1.2 s.
  Task<> ZoomInFromFar(std::int64_t waitMs, bool waitFrame);

  DelegateMgr* bus_ = nullptr;
};

}  // namespace skewers
