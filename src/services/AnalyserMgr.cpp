/*
 * Builds parameter sets from the player record and sends events first to the log, then to the
 * attached hooks. LogAppEvent copies and checks the parameters before a hook sees them. The two
 * set builders only read and return, so the caller passes their result on to LogAppEvent. An event
 * sent while no hook is attached is logged and not kept for later.
 */
#include "services/AnalyserMgr.h"

#include <stdexcept>
#include <unordered_set>

#include "data/Log.h"
#include "data/MathfHelper.h"
#include "services/PlayerRecordView.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(AnalyserMgr);

namespace {

// Text is returned as it is, since only the other value types need formatting by Log::Text.
std::string ValueText(const AppEventValue& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, std::string>) return x;
        else return Log::Text(x);
      },
      v);
}

std::pair<std::string, AppEventValue> P(std::string_view name, AppEventValue v) {
  return {std::string(name), std::move(v)};
}

}  // namespace

void AnalyserMgr::Start() { onInit.Invoke(); }

void AnalyserMgr::LogAppEvent(std::string_view logEvent, std::optional<float> valueToSum, const Parameters& pms) {
  Parameters map;
  const bool hasParameters = !pms.empty();
  if (hasParameters) {
    // The string is created at the first event with parameters, then cleared and reused by later
    // ones.
    if (!builder) builder = std::make_unique<std::string>();
    builder->clear();
    // The views point into the names in pms, which outlive this set.
    std::unordered_set<std::string_view> seen;
    for (const auto& [name, value] : pms) {
      *builder += "\n" + name + "  :  " + ValueText(value);
      // Throwing inside the loop means a repeated name stops the event before it is logged or
      // reaches a hook.
      if (!seen.insert(name).second)
        throw std::invalid_argument("An item with the same key has already been added. Key: " + name);
      map.emplace_back(name, value);
    }
    Log::Debug("AnalyserMgr:LogAppEvent :\n " + *builder);
  } else {
    Log::Debug("AnalyserMgr:LogAppEvent : " + std::string(logEvent));
  }
  // Hooks get a null pointer, not an empty map, when there are no parameters. The map is local, so
  // the pointer is valid only during the call.
  if (!onLogAppEvent.empty()) onLogAppEvent.Invoke(logEvent, valueToSum, hasParameters ? &map : nullptr);
}

AnalyserMgr::Parameters AnalyserMgr::LevelStartSet() {
  // One read supplies all the values, so the set describes a single view of the record.
  const PlayerRecordView r = PlayerRecordView::Read();
  return {P(Parameter::lvl_Level, r.currentLevel),          P(Parameter::lvl_maxLevel, r.maxLevel),
          P(Parameter::Lvl_levelPassedTotaly, r.levelPassed), P(Parameter::Lvl_isAudioOn, r.isAudioOn),
          P(Parameter::Lvl_isAudioFXOn, r.isAudioFXOn),      P(Parameter::Lvl_isShakeOn, r.isShakeOn)};
}

AnalyserMgr::Parameters AnalyserMgr::LevelEndSet(bool isWin, const LevelCounters& c) {
  const PlayerRecordView r = PlayerRecordView::Read();
  // Applied to the four times; the counts are sent unrounded.
  auto tens = [](float seconds) { return MathfHelper::NumFormat(seconds, 1, 10); };
  const std::string prefix = "fb_level_";
  return {P(Parameter::Lvl_endState, std::string(isWin ? "赢了" : "输了")),
          P(Parameter::lvl_Level, r.currentLevel),
          P(Parameter::lvl_maxLevel, r.maxLevel),
          P(Parameter::Lvl_levelPassedTotaly, r.levelPassed),
          P(prefix + "ana_levelTime", tens(c.ana_levelTime)),
          P(prefix + "ana_CompOrder", c.ana_CompOrder),
          P(prefix + "ana_foodCount", c.ana_foodCount),
          P(prefix + "ana_spikeFullCount", c.ana_spikeFullCount),
          P(prefix + "ana_oneSpikeCount", c.ana_oneSpikeCount),
          P(prefix + "ana_twoSpikeCount", c.ana_twoSpikeCount),
          P(prefix + "ana_threeSpikeCount", c.ana_threeSpikeCount),
          P(prefix + "ana_oneTime", tens(c.ana_oneTime)),
          P(prefix + "ana_twotime", tens(c.ana_twotime)),
          P(prefix + "ana_threeTime", tens(c.ana_threeTime))};
}

}  // namespace skewers
