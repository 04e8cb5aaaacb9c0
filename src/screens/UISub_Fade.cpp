/*
 * Locks a window's input during its show and hide animations, driven by the window's four
 * notifications. OnShowing and OnClosing go through Hold, OnShowed and OnClosed through Release,
 * and only OnShowed goes on to UnlockLater, which makes the canvas group interactable again.
 * holding_ tells whether the saved button states are valid, and transition_ tells a delayed unlock
 * whether it is out of date.
 */
#include "screens/UISub_Fade.h"

#include "data/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "ui/UIMain.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UISub_Fade);

void UISub_Fade::Reflect(Reflector& r) {
  UISub::Reflect(r);
  r.Field("anim", anim);
  r.Field("pairs", pairs);
  r.Field("hasExtra", hasExtra);
  r.Asset("overrideController", overrideController, "AnimatorController");
  r.Asset("show", show, "AnimationClip");
  r.Asset("hide", hide, "AnimationClip");
  r.Asset("extra", extra, "AnimationClip");
  r.Asset("idle", idle, "AnimationClip");
}

void UISub_Fade::Awake() {
  // The group and the animator are set up before UISub::Awake registers with the window, so they
  // are ready for its notifications.
  group = &gameObject().AddComponent<CanvasGroup>();
  if (!anim) anim = GetComponent<Animator>();
  UISub::Awake();
}

void UISub_Fade::Hold() {
  // Outdates a pending unlock: if the window showed at count 1 and starts closing 3 frames later,
  // the count is 2 and the unlock holding 1 leaves the group locked.
  ++transition_;
  if (CanvasGroup* g = group.Get()) g->SetInteractable(false);
  for (ButtonPair& pair : pairs) {
    Button* button = pair.btn.Get();
    if (!button) continue;
    // A second Hold before a Release would read the disabled state set by the first, and Release
    // would then leave the button off.
    if (!holding_) pair.isEnable = button->enabled();
    button->SetEnabled(false);
  }
  holding_ = true;
}

void UISub_Fade::Release() {
  if (holding_)
    for (ButtonPair& pair : pairs)
      if (Button* button = pair.btn.Get()) button->SetEnabled(pair.isEnable);
  holding_ = false;
}

void UISub_Fade::Play(const char* state) {
  if (!anim) anim = GetComponent<Animator>();
  if (Animator* a = anim.Get()) a->Play(state);
}

void UISub_Fade::OnShowing() {
  UISub::OnShowing();
  Hold();
  Play("Show");
}

void UISub_Fade::OnShowed() {
  UISub::OnShowed();
  Release();
  UnlockLater(transition_);
}

void UISub_Fade::OnClosing() {
  UISub::OnClosing();
  Hold();
  UIMain* window = main();
  Log::Test((window ? window->uiType : std::string()) + " :closing");
  Play("Hide");
}

void UISub_Fade::OnClosed() {
  UISub::OnClosed();
  // The canvas group stays locked after closing; the unlock that follows the next OnShowed lifts
  // it.
  Release();
}

Task<> UISub_Fade::UnlockLater(std::uint64_t transition) {
  co_await DelayFrame(kInputDelayFrames);
  if (transition != transition_) co_return;  // a showing or closing began meanwhile
  if (CanvasGroup* g = group.Get()) g->SetInteractable(true);
}

}  // namespace skewers
