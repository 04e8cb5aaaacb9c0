// UI_Win: the screen of the win window ("胜利"). The order matching rates the stars and the game
// flow saves the progress and opens this window; the screen adds its own feedback: a success
// haptic and the celebration particles as it starts showing, the victory sound one second later
// (the window's show delay runs meanwhile), and a star sound for each star its animation pops
// in ("星星的1", "星星的2", "星星的3", called by the animation's events, at rising pitch). The
// particles stop when the window has closed.
//
// The stars the level earned (CommonMgr::starCount, 0 to 3) are shown filled: `stars` holds
// the filled pictures of the first, second and third star, and those beyond the count are
// hidden as the window starts showing, so the empty pictures under them show.
//
// Its buttons (next level, main menu) are bound in the template with the building blocks.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/tasks/Task.h"
#include "ui/UISub.h"

namespace skewers {

class Button;
class Image;
class ParticleSystem;
class Sdk_VibrationMgr;

class UI_Win : public UISub {
  SKEWERS_TYPE(UI_Win, UISub, "Quil.UI_Win")

 public:
  /// Wait between the window starting to show and the victory sound (ms, engine frame clock).
  static constexpr std::int64_t kResultSoundDelayMs = 1000;

  /// The star picture of the template.
  Ref<Image> starImg;
  /// The filled pictures of the three stars, first to third; optional.
  std::vector<Ref<Image>> stars;
  /// Bound in the template.
  Ref<Button> mainMenuBtn;
  Ref<Button> nextLevelBtn;
  /// Celebration effects, switched on and played in order as the window starts showing.
  std::vector<Ref<ParticleSystem>> particleSystems;
  /// The haptics manager (a plain manager the registry owns for the whole run); fetched
  /// before the first frame or on first use.
  Sdk_VibrationMgr* vibrationMgr = nullptr;

  void Start() override;
  void OnShowing() override;
  void OnClosed() override;
  void Reflect(Reflector& r) override;

  /// The star sounds ("10星星的" at pitch 0.7, 1 and 1.3, volume 0.5).
  void 星星的1();
  void 星星的2();
  void 星星的3();

 private:
  Task<> PlayResultSound();
  void ShowStars();
};

}  // namespace skewers
