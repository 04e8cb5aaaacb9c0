// AllEvent: the key texts of the event bus's key-only and typed events.
//
// The keys are Chinese phrases that publishers and subscribers must match byte for byte; a key
// with one character more or less ("游戏开始前" for "游戏开始前前") reaches other listeners. Typed
// keys travel as an extra key after the payload type's name: a 32-bit order slot fired under
// TimeoutOrder is delivered under "Int32_订单超时". Each key is an EventKey: it reads as its text
// anywhere a text is wanted, and the bus delivers a key-only event under it without comparing
// text.
//
// When an order is completed its owner fires, in this order: the key-only CompleteOneOrder,
// the key-only UpdateOrder, then the typed CompleteOneOrder with the order's slot index.
#pragma once

#include <string_view>

#include "core/EventKey.h"
#include "platform/base/TypeInfo.h"

namespace skewers {

class AllEvent {
 public:
  AllEvent() = default;

  /// Key-only: the game launched, fired once one frame after the registry is initialised.
  static constexpr EventKey Evt_GameActive{"Evt-游戏启动"};
  /// Key-only: start playing (load a level); from the main menu and the level-select panel.
  static constexpr EventKey Evt_Start{"Evt-开始游戏"};
  /// Key-only: open the in-game UI (window bindings).
  static constexpr EventKey Evt_OpenInGameUI{"Evt-开启游戏内UI"};
  /// Key-only: close the in-game UI, back to the main menu (window bindings).
  static constexpr EventKey Evt_CloseInGameUI{"Evt-关闭游戏内UI"};
  /// Key-only: revive after a loss (window bindings).
  static constexpr EventKey Evt_Revive{"Evt-游戏复活"};
  /// Key-only: pause (window bindings).
  static constexpr EventKey Evt_Stop{"Evt-游戏暂停"};
  /// Key-only: resume (window bindings).
  static constexpr EventKey Evt_GoOn{"Evt-游戏继续"};
  /// Key-only: a level is about to be loaded (first step of a level load).
  static constexpr EventKey BeforeBeforeStart{"游戏开始前前"};
  /// Key-only: the new level is in place and growing in.
  static constexpr EventKey BeforeStart{"游戏开始前"};
  /// Key-only: play begins (last step of a level load).
  static constexpr EventKey Start{"游戏开始"};
  /// Key-only: the level is lost (an order timed out).
  static constexpr EventKey Lose{"游戏失败"};
  /// Key-only: the level is won (its last order is completed).
  static constexpr EventKey Win{"游戏胜利"};
  /// Key-only: the next food changed.
  static constexpr EventKey NextFoods{"下一个食物"};
  /// Key-only: the list of open orders changed.
  static constexpr EventKey UpdateOrder{"更新订单"};
  /// Typed, 32-bit integer: the slot index of the order that timed out.
  static constexpr EventKey TimeoutOrder{"订单超时"};
  /// Typed, 32-bit integer: the slot index of the order newly shown.
  static constexpr EventKey NewOrder{"新的订单"};
  /// Fired in both kinds: key-only, and typed (32-bit integer) with the completed order's slot.
  static constexpr EventKey CompleteOneOrder{"完成一个订单"};
  /// Key-only: a skewer pierced a food.
  static constexpr EventKey SpikeFood{"串食物"};
  /// Key-only: a skewer is full.
  static constexpr EventKey FullSpike{"签子满了"};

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
