// The autoplay player plays the real game through the screen.
#include <gtest/gtest.h>

#include <iostream>

#include "AutoPlayFixture.h"
#include "ui/UIMain.h"
#include "ui/UIMgr.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/scene/GameObject.h"

namespace skewers::testing {
namespace {

class AutoPlayTest : public GameTest {};

TEST_F(AutoPlayTest, Debug) {
  UIMgr* ui = Game::GetMgr<UIMgr>();
  ASSERT_TRUE(ui);
  UIMain* menu = ui->Get("主菜单");
  std::cout << "menu " << (menu != nullptr) << "\n";
  if (menu) std::cout << "active " << menu->gameObject().activeInHierarchy() << " state " << static_cast<int>(menu->FsmState()) << "\n";
  Button* b = Pointer::FindButton("主菜单", "Start");
  std::cout << "button " << (b != nullptr) << "\n";
  if (b) {
    std::cout << "interactable " << b->IsInteractable() << "\n";
    Vector2 c = Pointer::ScreenCentre(b->gameObject());
    std::cout << "centre " << c.x << "," << c.y << " reaches " << Pointer::Reaches(b->gameObject(), c) << "\n";
    const Graphic* top = EventSystem::RaycastTop(c);
    std::cout << "top " << (top ? top->gameObject().name() : "none") << "\n";
  }
}

}  // namespace
}  // namespace skewers::testing
