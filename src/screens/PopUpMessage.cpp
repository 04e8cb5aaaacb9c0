#include "screens/PopUpMessage.h"

#include <exception>

#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "ui/UIMain.h"
#include "ui/UIMgr.h"

namespace skewers {
namespace {

constexpr const char* kPopUp = "弹窗";
/// How long a text waits for a pop-up that is being made, in frames (2 s at 60 frames a second).
constexpr int kMaxWaitFrames = 120;

}  // namespace

Task<> ShowPopUpMessage(Component& /*owner*/, std::string text) {
  const Ref<UIMgr> ui = Game::GetMgr<UIMgr>();
  const Task<Ref<UIMain>> opening = ui ? ui->CreateMain(kPopUp) : Task<Ref<UIMain>>::FromResult(Ref<UIMain>());
  co_await NextFrame();
  // A pop-up that is still loading, or was made so recently that its first frame has not come,
  // would miss the text: its screen listens from its first frame on.
  // The wait is a named local: GCC 12 destroys a predicate made inside the co_await expression
  // once too often.
  int waited = 0;
  WaitUntil popUpReady([&] {
    const UIMain* pop = ui ? ui->Get(kPopUp) : nullptr;
    if (pop) return pop->startCalled() || ++waited > kMaxWaitFrames;
    return opening.IsCompleted() || ++waited > kMaxWaitFrames;  // no pop-up is coming
  });
  co_await popUpReady;
  if (opening.IsFaulted()) std::rethrow_exception(opening.Exception());
  if (DelegateMgr* bus = Game::GetMgr<DelegateMgr>()) bus->Fire<std::string>(text, "弹窗信息");
}

}  // namespace skewers
