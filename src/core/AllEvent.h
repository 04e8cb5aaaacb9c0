// AllEvent: the key texts of the event bus's key-only and typed events.
//
// The keys are Chinese phrases that publishers and subscribers must match byte for byte; a key
// with one character more or less ("游戏开始前" for "游戏开始前前") reaches other listeners. Typed
// keys travel as an extra key after the payload type's name: a 32-bit order slot fired under
// TimeoutOrder is delivered under "Int32_订单超时".
//
// When an order is completed its owner fires, in this order: the key-only CompleteOneOrder,
// the key-only UpdateOrder, then the typed CompleteOneOrder with the order's slot index.
#pragma once

#include <string_view>

#include "platform/base/TypeInfo.h"

namespace skewers {

class AllEvent {
 public:
  AllEvent() = default;

  /// Key-only: the game launched, fired once one frame after the registry is initialised.
  static constexpr std::string_view Evt_GameActive = "Evt-游戏启动";
  /// Key-only: start playing (load a level); from the main menu and the level-select panel.
  static constexpr std::string_view Evt_Start = "Evt-开始游戏";
  /// Key-only: open the in-game UI (window bindings).
  static constexpr std::string_view Evt_OpenInGameUI = "Evt-开启游戏内UI";
  /// Key-only: close the in-game UI, back to the main menu (window bindings).
  static constexpr std::string_view Evt_CloseInGameUI = "Evt-关闭游戏内UI";
  /// Key-only: revive after a loss (window bindings).
  static constexpr std::string_view Evt_Revive = "Evt-游戏复活";
  /// Key-only: pause (window bindings).
  static constexpr std::string_view Evt_Stop = "Evt-游戏暂停";
  /// Key-only: resume (window bindings).
  static constexpr std::string_view Evt_GoOn = "Evt-游戏继续";
  /// Key-only: a level is about to be loaded (first step of a level load).
  static constexpr std::string_view BeforeBeforeStart = "游戏开始前前";
  /// Key-only: the new level is in place and growing in.
  static constexpr std::string_view BeforeStart = "游戏开始前";
  /// Key-only: play begins (last step of a level load).
  static constexpr std::string_view Start = "游戏开始";
  /// Key-only: the level is lost (an order timed out).
  static constexpr std::string_view Lose = "游戏失败";
  /// Key-only: the level is won (its last order is completed).
  static constexpr std::string_view Win = "游戏胜利";
  /// Key-only: the next food changed.
  static constexpr std::string_view NextFoods = "下一个食物";
  /// Key-only: the list of open orders changed.
  static constexpr std::string_view UpdateOrder = "更新订单";
  /// Typed, 32-bit integer: the slot index of the order that timed out.
  static constexpr std::string_view TimeoutOrder = "订单超时";
  /// Typed, 32-bit integer: the slot index of the order newly shown.
  static constexpr std::string_view NewOrder = "新的订单";
  /// Fired in both kinds: key-only, and typed (32-bit integer) with the completed order's slot.
  static constexpr std::string_view CompleteOneOrder = "完成一个订单";
  /// Key-only: a skewer pierced a food.
  static constexpr std::string_view SpikeFood = "串食物";
  /// Key-only: a skewer is full.
  static constexpr std::string_view FullSpike = "签子满了";

  /// An empty payload record; nothing fires or listens to it.
  struct Evt_AddCoin {
    SKEWERS_TYPE(Evt_AddCoin, void, "Quil.AllEvent+Evt_AddCoin")

   public:
    Evt_AddCoin() = default;
    virtual ~Evt_AddCoin() = default;
    Evt_AddCoin(const Evt_AddCoin&) = default;
    Evt_AddCoin& operator=(const Evt_AddCoin&) = default;
    bool operator==(const Evt_AddCoin&) const = default;
  };
};

}  // namespace skewers
