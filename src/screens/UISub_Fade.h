// UISub_Fade: a screen component that plays its window's show and hide animations and keeps
// the window from taking input while they run.
//
// It adds a canvas group to its object at creation. When the window starts showing or closing,
// the group stops the window's controls from reacting, the buttons listed in `pairs` are
// switched off (their enabled state kept), and the animator plays "Show" or "Hide". When the
// window has closed, or has shown, the buttons get their kept state back; the group lets input
// through again 5 frames after the window has shown, unless the window starts showing or
// closing again before that. So a window accepts input from 5 frames after its showed
// notification until its next showing or closing notification.
//
// A transition that starts while another has not ended (a close during the show delay) keeps
// the state saved by the first, so the buttons end as they were before either began.
//
// Template fields: "anim" (the animator, the object's own when empty; states "Show" and
// "Hide"), "pairs". `hasExtra`, `overrideController`, `show`, `hide`, `extra` and `idle` are
// not read by the game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/tasks/Task.h"
#include "platform/ui/CanvasGroup.h"
#include "screens/ButtonPair.h"
#include "ui/UISub.h"

namespace skewers {

class UISub_Fade : public UISub {
  SKEWERS_TYPE(UISub_Fade, UISub, "Quil.UISub_Fade")

 public:
  /// Frames between the showed notification and the window taking input again.
  static constexpr int kInputDelayFrames = 5;

  Ref<Animator> anim;
  /// Added to the object at creation.
  Ref<CanvasGroup> group;
  std::vector<ButtonPair> pairs;
  /// Animation data kept with the template; not read by the game.
  bool hasExtra = false;
  std::string overrideController;
  std::string show;
  std::string hide;
  std::string extra;
  std::string idle;

  /// Adds the canvas group, takes the animator of the object when none is set, then registers
  /// with the window.
  void Awake() override;
  void Reflect(Reflector& r) override;

  void OnShowing() override;
  void OnShowed() override;
  void OnClosing() override;
  void OnClosed() override;

 private:
  /// Locks input and switches the paired buttons off, keeping their state unless a transition
  /// already keeps it.
  void Hold();
  /// Gives the paired buttons their kept state back.
  void Release();
  void Play(const char* state);
  /// Lets input through `kInputDelayFrames` frames from now, unless another transition starts.
  Task<> UnlockLater(std::uint64_t transition);

  bool holding_ = false;
  std::uint64_t transition_ = 0;  // grows with every showing or closing notification
};

}  // namespace skewers
