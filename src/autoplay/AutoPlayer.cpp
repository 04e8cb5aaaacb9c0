// The windows the player knows, by their type strings, and the buttons it taps in them, by their
// names in the window templates: the main menu's "Start"; the win screen's "Next"; the fail
// screen's "Revive" and "Restart" (the fail screen without revive has "Restart" too). On the
// order list ("订单") it looks for the first order's row ("Row 1"): it throws nothing before it
// has read it.
#include "autoplay/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "autoplay/Board.h"
#include "autoplay/Pointer.h"
#include "core/Game.h"
#include "core/flow/CommonMgr.h"
#include "gameplay/Food.h"
#include "gameplay/FoodJoint.h"
#include "gameplay/FoodMgr.h"
#include "gameplay/Level.h"
#include "gameplay/LevelMgr.h"
#include "gameplay/Spike.h"
#include "platform/base/Debug.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsScene2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/tasks/Time.h"
#include "ui/UIMain.h"
#include "ui/UIMgr.h"

namespace skewers {
namespace {

constexpr const char* kMainMenu = "主菜单";
constexpr const char* kWin = "胜利";
constexpr const char* kFail = "失败";
constexpr const char* kFailNoRevive = "无广告失败";
constexpr const char* kInputPane = "输入面板";
constexpr const char* kOrderList = "订单";
constexpr const char* kFirstRow = "Row 1";

/// A full lock of a skewer (showing a completed order, or clearing a full one), seconds.
constexpr float kLockSeconds = static_cast<float>(Spike::kCompleteMs) / 1000.0f;
/// Frames a tapped food is given to leave its rope before the tap counts as not taken.
constexpr int kReleaseFrames = 4;
/// A thrown food is followed at most this long (s) ...
constexpr double kPendingSeconds = 7;
/// ... and counts as out of play once switched off this long (a paired portal hides it 0.4 s).
constexpr double kHiddenSeconds = 0.7;
/// Offsets (pixels) tried around a food when something is drawn over it.
constexpr float kAround[][2] = {{0, 0}, {0, -30}, {30, 0}, {-30, 0}, {0, 30}, {0, -60}, {60, 0}, {-60, 0}};

double Seconds(std::int64_t ns) { return static_cast<double>(ns) / 1e9; }

template <class T>
T* Mgr() {
  return Game::isInited() ? Game::GetMgr<T>() : nullptr;
}

std::string Describe(const Landing& l) {
  switch (l.kind) {
    case Landing::Kind::Skewer: return "on skewer " + std::to_string(l.index);
    case Landing::Kind::Caught: return "on rope " + std::to_string(l.index);
    case Landing::Kind::Gone: break;
  }
  return "out of play";
}

}  // namespace

std::string LevelResult::Line() const {
  char text[200];
  std::snprintf(text, sizeof text, "level %d: %s, %d star%s, %d/%d orders, %d foods, %.2f s game time%s, %.2f s wall time",
                index, won ? "won" : "lost", stars, stars == 1 ? "" : "s", ordersCompleted, orders, foods, gameSeconds,
                revived ? " (revived)" : "", wallSeconds);
  return text;
}

AutoPlayer::AutoPlayer(AutoPlayOptions options) : options_(options) {}

AutoPlayer::~AutoPlayer() {
  if (engine_ && Engine::Current() == engine_ && system_ >= 0) engine_->RemoveSystem(system_);
}

void AutoPlayer::Attach() {
  engine_ = &Engine::Get();
  system_ = engine_->AddSystem(EnginePhase::EndOfFrame, [this] { Tick(); });
}

void AutoPlayer::Shot(const char* moment) {
  if (!onScreenshot) return;
  char name[96];
  std::snprintf(name, sizeof name, "play-%03d-level-%02d-%s.png", plays_, play_.result.index, moment);
  onScreenshot(name);
}

void AutoPlayer::StartPlay(Level& level) {
  ++plays_;
  play_ = {};
  play_.level = level;
  play_.open = true;
  play_.startNs = Time::timeNs();
  play_.wallStart = std::chrono::steady_clock::now();
  const LevelMgr* loader = Mgr<LevelMgr>();
  play_.result.index = loader ? loader->trueLevel : level.levelIndex;
  play_.result.orders = static_cast<int>(level.orderCfgArr.size());
  endShotDue_ = false;
  resultSeenNs_ = -1;
  plans_.clear();
  pending_.clear();
  releasing_.clear();
  lockedSince_.clear();
}

void AutoPlayer::FinishPlay(bool won) {
  if (!play_.open) return;
  play_.open = false;
  LevelResult& r = play_.result;
  r.won = won;
  if (const Level* level = play_.level.Get()) {
    r.ordersCompleted = level->completed;
    r.orders = static_cast<int>(level->orderCfgArr.size());
  }
  const CommonMgr* common = Mgr<CommonMgr>();
  r.stars = won && common ? common->starCount : 0;
  r.gameSeconds = Seconds(Time::timeNs() - play_.startNs);
  r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - play_.wallStart).count();
  Debug::Notice("autoplay: " + r.Line());
  results_.push_back(r);
  if (onResult) onResult(r);
  endShotDue_ = true;
}

void AutoPlayer::Settle(const std::string& window, std::string_view button) {
  const std::int64_t now = Time::timeNs();
  // While the screen is being looked at, nothing is tapped whatever the button does: it is not
  // looked for again until the look is over (a walk of the window's canvases each frame).
  if (resultSeenNs_ >= 0 && now - resultSeenNs_ < kResultLookMs * 1'000'000) return;
  Vector2 at;
  if (!Pointer::ButtonToTap(window, button, at)) return;
  if (resultSeenNs_ < 0) resultSeenNs_ = now;
  // The result screen is looked at a while before its button is tapped: its panel has popped in
  // and its stars have shown (and so has the end's screenshot).
  if (now - resultSeenNs_ < kResultLookMs * 1'000'000) return;
  if (endShotDue_) {
    endShotDue_ = false;
    Shot("end");
    // The screenshot is of the next frame: the run ends a frame after it.
    waitFrames_ = 2;
    if (options_.levels > 0 && static_cast<int>(results_.size()) >= options_.levels) doneAfterFrames_ = 1;
    return;
  }
  if (doneAfterFrames_ < 0 && PressButton(window, button)) resultSeenNs_ = -1;
}

bool AutoPlayer::PressButton(const std::string& window, std::string_view name) {
  Vector2 at;
  if (!Pointer::ButtonToTap(window, name, at)) return false;
  if (!Pointer::Tap(at)) return false;
  ++taps_;
  waitFrames_ = kButtonWaitFrames;
  return true;
}

bool AutoPlayer::HandleWindows() {
  if (Pointer::WindowShown(kWin)) {
    if (play_.open) FinishPlay(true);
    Settle(kWin, "Next");
    return true;
  }
  if (Pointer::WindowShown(kFail)) {
    // The revive is taken when the screen offers it, as soon as it can be tapped.
    if (play_.open && options_.revive && !play_.result.revived && Pointer::FindButton(kFail, "Revive")) {
      if (PressButton(kFail, "Revive")) play_.result.revived = true;
      return true;
    }
    if (play_.open) FinishPlay(false);
    Settle(kFail, "Restart");
    return true;
  }
  if (Pointer::WindowShown(kFailNoRevive)) {
    if (play_.open) FinishPlay(false);
    Settle(kFailNoRevive, "Restart");
    return true;
  }
  if (Pointer::WindowShown(kMainMenu)) {
    if (doneAfterFrames_ < 0) PressButton(kMainMenu, "Start");
    return true;
  }
  return false;
}

void AutoPlayer::Tick() {
  if (finished_ || !Game::isInited()) return;
  if (doneAfterFrames_ >= 0 && --doneAfterFrames_ < 0) {
    finished_ = true;
    return;
  }
  const LevelMgr* loader = Mgr<LevelMgr>();
  Level* level = loader ? loader->curLevel.Get() : nullptr;
  if (level && level != play_.level.Get()) {
    // A new level object: the last play ended without a result screen (it was restarted or left).
    StartPlay(*level);
  }
  if (play_.open && Seconds(Time::timeNs() - play_.startNs) > options_.giveUpSeconds) {
    Debug::LogError("autoplay: level " + std::to_string(play_.result.index) + " was still being played after " +
                    std::to_string(static_cast<int>(options_.giveUpSeconds)) + " s of game time; the run stops");
    gaveUp_ = finished_ = true;
    return;
  }
  if (waitFrames_ > 0) {
    --waitFrames_;
    return;
  }
  if (HandleWindows()) return;
  if (level && play_.open) PlayLevel(*level);
}

void AutoPlayer::UpdatePending(const Level& level, std::int64_t nowNs) {
  const double now = Seconds(nowNs);
  std::erase_if(pending_, [&](ReleasePlanner::Pending& p) {
    const Food* f = p.food.Get();
    std::optional<Landing> landed;
    if (f && f->isSpiked) {
      Landing l{Landing::Kind::Skewer, -1, 0};
      for (std::size_t i = 0; i < level.spikeList.size(); ++i)
        if (f->spike() && level.spikeList[i].Get() == f->spike()) l.index = static_cast<int>(i);
      landed = l;
    } else if (f && f->isCentered) {
      landed = Landing{Landing::Kind::Caught, p.landing.index, 0};
    } else if (!f || f->isDied || now - p.thrownAt > kPendingSeconds) {
      landed = Landing{};
    } else if (!f->gameObject().activeInHierarchy()) {
      if (p.offSince < 0) p.offSince = now;
      if (now - p.offSince > kHiddenSeconds) landed = Landing{};
    } else {
      p.offSince = -1;
    }
    if (!landed) return false;
    ++landingsSeen_;
    if (landed->SamePlace(p.landing)) ++landingsAsPredicted_;
    else Debug::Log("autoplay: a food sent " + Describe(p.landing) + " landed " + Describe(*landed));
    return true;
  });
}

bool AutoPlayer::TapFood(const Food& food, const Board& board) {
  const Camera* cam = Camera::main();
  const UIMgr* ui = Mgr<UIMgr>();
  const UIMain* pane = ui && Pointer::WindowShown(kInputPane) ? ui->Get(kInputPane) : nullptr;
  if (!cam || !pane) return false;
  const Vector3 at = food.transform().position();
  const Vector3 s = cam->WorldToScreenPoint(at);
  for (const auto& d : kAround) {
    const Vector2 p{s.x + d[0], s.y + d[1]};
    if (!Pointer::Reaches(pane->gameObject(), p)) continue;
    // The tap lets go of the hanging food nearest to it: it must be this one.
    const Vector3 w = cam->ScreenToWorldPoint({p.x, p.y, 0});
    const float mine = Vector2::Distance({w.x, w.y}, {at.x, at.y});
    bool nearest = true;
    for (const Board::Hanging& h : board.hanging) {
      const Food* other = h.food.Get();
      if (!other || other == &food) continue;
      const Vector3 o = other->transform().position();
      if (Vector2::Distance({w.x, w.y}, {o.x, o.y}) <= mine) nearest = false;
    }
    if (nearest && Pointer::Tap(p)) {
      ++taps_;
      return true;
    }
  }
  return false;
}

bool AutoPlayer::ReadFirstOrder(std::int64_t nowNs) {
  if (play_.orderRead) return true;
  if (play_.hangingNs < 0) play_.hangingNs = nowNs;
  const UIMgr* ui = Mgr<UIMgr>();
  const UIMain* list = ui && Pointer::WindowShown(kOrderList) ? ui->Get(kOrderList) : nullptr;
  const Transform* row = list ? list->transform().Find(kFirstRow) : nullptr;
  if (play_.rowNs < 0 && row && row->gameObject().activeInHierarchy()) play_.rowNs = nowNs;
  play_.orderRead = (play_.rowNs >= 0 && nowNs - play_.rowNs >= kReadOrderMs * 1'000'000) ||
                    nowNs - play_.hangingNs >= kReadOrderAtMostMs * 1'000'000;
  if (!play_.orderRead) return false;
  // The start's screenshot shows the level as the player has read it, the first food still on
  // its rope: the screenshot is of the next frame, so nothing is let go in this one.
  Shot("start");
  return false;
}

void AutoPlayer::PlayLevel(Level& level) {
  const std::int64_t nowNs = Time::timeNs();
  Board board = Board::Read(level);
  lockedSince_.resize(board.skewers.size(), -1);
  for (std::size_t i = 0; i < board.skewers.size(); ++i) {
    Board::Skewer& k = board.skewers[i];
    if (!k.locked) {
      lockedSince_[i] = -1;
      continue;
    }
    if (lockedSince_[i] < 0) lockedSince_[i] = nowNs;
    k.unlockIn = std::max(0.0f, kLockSeconds - static_cast<float>(Seconds(nowNs - lockedSince_[i])));
  }
  UpdatePending(level, nowNs);

  // Foods tapped last frames: let go (thrown) or still hanging (the tap was not taken).
  for (auto it = releasing_.begin(); it != releasing_.end();) {
    const Food* f = it->food.Get();
    const bool hanging = f && std::any_of(board.hanging.begin(), board.hanging.end(),
                                          [&](const Board::Hanging& h) { return h.food.Get() == f; });
    if (!hanging) {
      if (f) ++play_.result.foods;
      it = releasing_.erase(it);
    } else if (--it->framesLeft <= 0) {
      std::erase_if(pending_, [&](const ReleasePlanner::Pending& p) { return p.food.Get() == f; });
      plans_.erase(f);
      it = releasing_.erase(it);
    } else {
      ++it;
    }
  }
  if (board.hanging.empty() || !releasing_.empty()) return;
  if (!ReadFirstOrder(nowNs)) return;

  if (!sim_.IsCopyOf(level)) {
    sim_.Build(level);
    plans_.clear();
  }
  std::erase_if(plans_, [&](const auto& entry) {
    return std::none_of(board.hanging.begin(), board.hanging.end(),
                        [&](const Board::Hanging& h) { return h.food.Get() == entry.first; });
  });

  const FoodMgr* foods = Mgr<FoodMgr>();
  const std::uint64_t nowStep = Physics2D::defaultPhysicsScene().stepCount();
  for (const Board::Hanging& h : board.hanging) {
    Food* food = h.food.Get();
    const FoodJoint* rope = level.foodJointList[static_cast<std::size_t>(h.rope)].Get();
    if (!food || !rope) continue;
    auto it = plans_.find(food);
    bool fresh = false;
    if (it != plans_.end()) {
      ReleasePlanner::Plan& p = it->second;
      const Vector2 at = FoodMotion::Of(*food).position;
      fresh = ReleasePlanner::Holds(p, h.rope, board.emptyRopes, at, nowStep);
      // The swing is followed as far as the food has come before its place is compared.
      if (fresh && nowStep - p.baseStep > p.swing.size()) {
        ReleasePlanner::SwingTo(sim_, p, nowStep - p.baseStep);
        fresh = ReleasePlanner::Holds(p, h.rope, board.emptyRopes, at, nowStep);
      }
    }
    if (!fresh) {
      std::vector<ReleaseSim::Obstacle> others;
      for (const Board::Hanging& o : board.hanging)
        if (const Food* other = o.food.Get(); other && other != food) others.push_back(ReleaseSim::Obstacle::Of(*other));
      plans_[food] = ReleasePlanner::MakePlan(sim_, *food, *rope, h.rope, board.emptyRopes, others, nowStep);
      it = plans_.find(food);
    }
    ReleasePlanner::Plan& plan = it->second;
    const ReleasePlanner::Choice choice = ReleasePlanner::Choose(plan, sim_, board, pending_, nowStep);
    if (choice.candidate < 0) continue;
    const std::uint64_t at = plan.baseStep + static_cast<std::uint64_t>(plan.steps[static_cast<std::size_t>(choice.candidate)]);
    // The tap is taken in the next frame, after that frame's step.
    if (at > nowStep + 1 || !foods || !foods->canThrowNow()) continue;
    if (!TapFood(*food, board)) continue;
    pending_.push_back({Ref<Food>(*food), food->orderType, choice.landing, Seconds(nowNs)});
    releasing_.push_back({Ref<Food>(*food), kReleaseFrames});
    return;
  }
}

}  // namespace skewers
