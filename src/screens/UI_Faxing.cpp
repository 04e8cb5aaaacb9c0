/*
 * Loads the level whose number a tester types and names the loaded level in a label. A tap sends
 * the text through ParseLevel and ClampLevel to the level manager, then fires the start event;
 * OnShowing fills the label through LoadedText. These three helpers are static and work from their
 * arguments alone.
 */
#include "screens/UI_Faxing.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "data/LocalizeMgr.h"
#include "gameplay/LevelMgr.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UI_Faxing);

std::optional<std::int32_t> UI_Faxing::ParseLevel(std::string_view typed) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!typed.empty() && space(typed.front())) typed.remove_prefix(1);
  while (!typed.empty() && space(typed.back())) typed.remove_suffix(1);
  // std::from_chars takes a minus but no plus, so one plus is removed by hand: "+7" gives 7. The
  // sign check after it refuses "+-7", which would otherwise be read as -7.
  const bool plus = !typed.empty() && typed.front() == '+';
  if (plus) typed.remove_prefix(1);
  if (typed.empty() || typed.front() == '+' || (plus && typed.front() == '-')) return std::nullopt;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), value, 10);
  // Parsing stops at the first character that is not a digit, so the end check refuses "12a"
  // instead of returning 12; the error check refuses 2147483648, which does not fit.
  if (error != std::errc() || end != typed.data() + typed.size()) return std::nullopt;
  return value;
}

std::int32_t UI_Faxing::ClampLevel(std::int32_t level, std::int32_t startRndLevel) {
  // std::clamp needs its low bound not to exceed the high one; with startRndLevel 0 the high bound
  // would be -1, so the inner max lifts it to 0.
  return std::clamp(level, 0, std::max(0, startRndLevel - 1));
}

std::string UI_Faxing::LoadedText(const LocalizeMgr* localize, std::int32_t level) {
  std::string format(kLoadedFormat);
  if (localize && localize->currentLang != 0) {
    std::string localised = localize->GetByKey(kLoadedKey);
    // The marker for a missing key must not reach the label, so the built-in format stays in that
    // case.
    if (localised != LocalizeMgr::kNotFound) format = std::move(localised);
  }
  const std::size_t at = format.find("{0}");
  // A format without the placeholder is shown as it is, without the number.
  if (at == std::string::npos) return format;
  return format.replace(at, 3, std::to_string(level));
}

void UI_Faxing::Start() {
  if (Button* b = btn.Get())
    b->onClick.AddListener([self = Ref<UI_Faxing>(this)] {
      if (UI_Faxing* panel = self.Get()) panel->OnBtnClick();
    });
  levelMgr = Game::GetMgr<LevelMgr>();
  localizeMgr = Game::GetMgr<LocalizeMgr>();
}

void UI_Faxing::OnShowing() {
  UISub::OnShowing();
  // Fetched here too when still empty, so the label does not depend on Start having run.
  if (!levelMgr) levelMgr = Game::GetMgr<LevelMgr>();
  if (!localizeMgr) localizeMgr = Game::GetMgr<LocalizeMgr>();
  Text* label = text.Get();
  const LevelMgr* levels = levelMgr.Get();
  if (label && levels) label->SetText(LoadedText(localizeMgr.Get(), levels->trueLevel));
}

void UI_Faxing::OnBtnClick() {
  const InputField* field = inputField.Get();
  if (!field) return;
  const std::optional<std::int32_t> typed = ParseLevel(field->text());
  if (!typed) return;
  // The direct load must come before the event, since it is what keeps the event's regular load
  // from acting.
  if (LevelMgr* levels = levelMgr.Get()) levels->Faxing_Load(ClampLevel(*typed, levels->startRndLevel));
  DelegateMgr* bus = nullptr;
  if (Game::GetMgr(bus)) bus->FireAction(AllEvent::Evt_Start);
}

void UI_Faxing::Reflect(Reflector& r) {
  UISub::Reflect(r);
  r.Field("inputField", inputField);
  r.Field("btn", btn);
  r.Field("text", text);
}

}  // namespace skewers
