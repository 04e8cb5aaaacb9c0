// AnalyserMgr: the game-facing side of analytics.
//
// The game reports a handful of app events (level start and end, the main-menu, settings and
// pause screens, the rate prompt's answer). LogAppEvent writes each to the log and hands it to
// the attached back ends (onLogAppEvent); before its first frame the manager runs the back
// ends' initialisation hooks (onInit) once. The event and parameter names are the constants
// below, and the two parameter sets the game sends are built by LevelStartSet and LevelEndSet.
//
// A component manager, seventh at start-up. The one back end is Sdk_FacebookMgr.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/system/AppEvents.h"

namespace skewers {

class AnalyserMgr final : public MonoSingleton<AnalyserMgr> {
  SKEWERS_TYPE(AnalyserMgr, MonoSingleton<AnalyserMgr>, "Quil.AnalyserMgr")

 public:
  /// Event names. Only LevelStart, LevelEnd, PlayerClickRateMyApp and the three UI_ events
  /// are sent by the game.
  struct Event {
    static constexpr std::string_view AchievedLevel = "fb_mobile_level_achieved";
    static constexpr std::string_view ActivatedApp = "fb_mobile_activate_app";
    static constexpr std::string_view AddedPaymentInfo = "fb_mobile_add_payment_info";
    static constexpr std::string_view AddedToCart = "fb_mobile_add_to_cart";
    static constexpr std::string_view AddedToWishlist = "fb_mobile_add_to_wishlist";
    static constexpr std::string_view CompletedRegistration = "fb_mobile_complete_registration";
    static constexpr std::string_view CompletedTutorial = "fb_mobile_tutorial_completion";
    static constexpr std::string_view InitiatedCheckout = "fb_mobile_initiated_checkout";
    static constexpr std::string_view Purchased = "fb_mobile_purchase";
    static constexpr std::string_view Rated = "fb_mobile_rate";
    static constexpr std::string_view Searched = "fb_mobile_search";
    static constexpr std::string_view SpentCredits = "fb_mobile_spent_credits";
    static constexpr std::string_view UnlockedAchievement = "fb_mobile_achievement_unlocked";
    static constexpr std::string_view ViewedContent = "fb_mobile_content_view";
    static constexpr std::string_view LevelStart = "fb_mobile_level_start";
    static constexpr std::string_view LevelRevive = "fb_mobile_level_revive";
    static constexpr std::string_view LevelEnd = "fb_mobile_level_end";
    static constexpr std::string_view PlayerPrefer = "fb_mobile_player_prefer";
    static constexpr std::string_view PlayerClickRateMyApp = "fb_mobile_click_rat_my_app";
    static constexpr std::string_view UI_MainMenu = "fb_mobile_ui_mainmenu";
    static constexpr std::string_view UI_Settings = "fb_mobile_ui_settings";
    static constexpr std::string_view UI_Pause = "fb_mobile_ui_pause";
  };

  /// Parameter names.
  struct Parameter {
    static constexpr std::string_view ContentID = "fb_content_id";
    static constexpr std::string_view ContentType = "fb_content_type";
    static constexpr std::string_view Currency = "fb_currency";
    static constexpr std::string_view Description = "fb_description";
    static constexpr std::string_view MaxRatingValue = "fb_max_rating_value";
    static constexpr std::string_view NumItems = "fb_num_items";
    static constexpr std::string_view PaymentInfoAvailable = "fb_payment_info_available";
    static constexpr std::string_view RegistrationMethod = "fb_registration_method";
    static constexpr std::string_view SearchString = "fb_search_string";
    static constexpr std::string_view Success = "fb_success";
    static constexpr std::string_view lvl_Level = "fb_lvl_level";
    static constexpr std::string_view lvl_maxLevel = "fb_lvl_maxlevel";
    static constexpr std::string_view Lvl_endState = "fb_end_state";
    static constexpr std::string_view Lvl_tier = "fb_player_tier";
    static constexpr std::string_view Lvl_tierscore = "fb_player_tier_score";
    static constexpr std::string_view Lvl_SinglelevelTried = "fb_level_single_tried_section";
    static constexpr std::string_view Lvl_levelTriedTotally = "fb_level_tried_totally";
    static constexpr std::string_view Lvl_levelPassedTotaly = "fb_level_passed_totally";
    static constexpr std::string_view Lvl_levelPassPercentSection = "fb_level_pass_percent_section";
    static constexpr std::string_view Lvl_TotalTimeSection = "fb_total_time_section";
    static constexpr std::string_view Lvl_isShakeOn = "fb_is_shake_on";
    static constexpr std::string_view Lvl_isAudioOn = "fb_is_audio_on";
    static constexpr std::string_view Lvl_isAudioFXOn = "fb_is_audiofx_on";
    static constexpr std::string_view Lvl_isRemoveAds = "fb_is_remove_ads";
    static constexpr std::string_view lvl_rated = "fb_rated";
    static constexpr std::string_view Lvl_TotalGameTimeBeforePause = "fb_total_time_before_pause_section";
    static constexpr std::string_view Lvl_fps = "fb_fps";
    static constexpr std::string_view Lvl_pauseTimes = "fb_pause_times";
    static constexpr std::string_view ClickRateMyAppType = "fb_rate_my_app_type";
    static constexpr std::string_view Lvl_SinglelevelTimeSection = "fb_level_single_time_section";
  };

  /// The level end's counters, as the running level keeps them (times in seconds). They are
  /// reported under "fb_level_" followed by the field name.
  struct LevelCounters {
    float ana_levelTime = 0;
    std::int32_t ana_CompOrder = 0;
    std::int32_t ana_foodCount = 0;
    std::int32_t ana_spikeFullCount = 0;
    std::int32_t ana_oneSpikeCount = 0;
    std::int32_t ana_twoSpikeCount = 0;
    std::int32_t ana_threeSpikeCount = 0;
    float ana_oneTime = 0;
    float ana_twotime = 0;
    float ana_threeTime = 0;
  };

  /// A map of parameters, or none (nullptr) for an event without parameters.
  using Parameters = AppEventParameters;
  using LogAppEventHook = std::function<void(std::string_view name, std::optional<float> valueToSum,
                                             const Parameters* parameters)>;
  using InitHook = std::function<void()>;

  /// A multicast list of hooks; Add gives an id for Remove. Invoke walks a snapshot, so a
  /// hook may remove itself or others.
  template <class Fn>
  class Hooks {
   public:
    int Add(Fn fn) {
      hooks_.push_back({nextId_, std::make_shared<Fn>(std::move(fn))});
      return nextId_++;
    }
    void Remove(int id) {
      std::erase_if(hooks_, [id](const Entry& e) { return e.id == id; });
    }
    bool empty() const { return hooks_.empty(); }
    template <class... Args>
    void Invoke(Args&&... args) const {
      const std::vector<Entry> snapshot = hooks_;
      for (const Entry& e : snapshot) (*e.fn)(args...);
    }

   private:
    struct Entry {
      int id;
      std::shared_ptr<Fn> fn;
    };
    std::vector<Entry> hooks_;
    int nextId_ = 1;
  };

  /// The attached back ends' event hooks.
  Hooks<LogAppEventHook> onLogAppEvent;
  /// The attached back ends' initialisation hooks, run once before the first frame.
  Hooks<InitHook> onInit;

  /// Runs every onInit hook once.
  void Start() override;

  /// Logs the event at debug level and hands it to every event hook, with no parameter map
  /// when `pms` is empty. A parameter name given twice throws std::invalid_argument before
  /// any hook runs.
  void LogAppEvent(std::string_view logEvent, std::optional<float> valueToSum = std::nullopt,
                   const Parameters& pms = {});

  /// The level-start set (also sent with the three UI_ events): current and highest level,
  /// levels passed in this run, the three switches; read from the player's record now.
  static Parameters LevelStartSet();
  /// The level-end set: "赢了" or "输了", current and highest level, levels passed in this run
  /// (before this win is counted), and the level's counters, times rounded down to tens.
  static Parameters LevelEndSet(bool isWin, const LevelCounters& counters);

 private:
  std::unique_ptr<std::string> builder;  // the log text of events with parameters
};

}  // namespace skewers
