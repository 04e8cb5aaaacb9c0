/*
 * Ties a screen component to the UIMain on its own object: Awake stores it and joins, OnDestroy
 * leaves.
 */
#include "ui/UISub.h"

#include "data/Log.h"
#include "platform/scene/GameObject.h"
#include "ui/UIMain.h"

namespace skewers {

// Only an engine holder can be seen to be gone. Any other holder is returned as a raw pointer, so
// it must call SetMain(nullptr) before it dies.
IUIMain* UISub::Main() const { return mainIsObject_ && !mainObject_ ? nullptr : main_; }

void UISub::SetMain(IUIMain* main) {
  main_ = main;
  auto* object = dynamic_cast<Object*>(main);
  mainObject_ = object;
  mainIsObject_ = object != nullptr;
}

UIMain* UISub::main() {
  if (!Main()) SetMain(GetComponent<UIMain>());
  return dynamic_cast<UIMain*>(Main());
}

void UISub::Awake() {
  UIMain* window = GetComponent<UIMain>();
  SetMain(window);
  if (window) {
    window->AddSub(this);
    return;
  }
  Log::Error(std::string("UISub: ") + std::string(GetType().simpleName) + " on '" + gameObject().name() +
             "' has no UIMain on its object; it is part of no window and hears none of its notifications");
}

void UISub::OnDestroy() {
  if (auto* window = dynamic_cast<UIMain*>(Main())) window->RemoveSub(this);
  QuilMono::OnDestroy();
}

}  // namespace skewers
