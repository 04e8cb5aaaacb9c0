// PlayerData: the player's persistent record — where they are, their coins and their switches.
//
// A shared record: the player table's rows and the one in-memory record of the player
// progress are objects that holders share; the save store copies a row (through its JSON
// form) before handing it out, so play never changes the table. A newly constructed record
// has every number 0 and every flag false; a new player starts from the table's first row.
#pragma once

#include <cstdint>
#include <string>

#include "data/IConfig.h"
#include "platform/scene/Reflect.h"

namespace skewers {

class PlayerData : public IConfig {
  SKEWERS_TYPE(PlayerData, void, "Pellow.Common.PlayerData")

 public:
  /// Holders share one object.
  static constexpr bool kShared = true;

  /// The level to play next, counted from 1.
  std::int32_t currentLevel = 0;
  /// Grows by one with every level won and never falls.
  std::int32_t maxLevel = 0;
  /// The player's coins.
  std::int32_t coin = 0;
  /// Background music on.
  bool isAudioOn = false;
  /// Sound effects on.
  bool isAudioFXOn = false;
  /// Vibration on.
  bool isShakeOn = false;
  /// Remove-ads flag; kept with the record, read by nothing in play.
  bool isRemoveAds = false;

  std::int64_t Id() const override { return _id; }
  void SetId(std::int64_t id) override { _id = id; }
  /// " ,currentLevel:{0} ,maxLevel:{1} ,coin:{2} ,isAudioOn:{3} ,isAudioFXOn:{4}
  /// ,isShakeOn:{5} ,isRemoveAds:{6} ", flags as True or False.
  std::string ToString() const override;
  void Reflect(Reflector& r) {
    r.Field("_id", _id);
    r.Field("currentLevel", currentLevel);
    r.Field("maxLevel", maxLevel);
    r.Field("coin", coin);
    r.Field("isAudioOn", isAudioOn);
    r.Field("isAudioFXOn", isAudioFXOn);
    r.Field("isShakeOn", isShakeOn);
    r.Field("isRemoveAds", isRemoveAds);
  }
  bool operator==(const PlayerData&) const = default;

 private:
  std::int64_t _id = 0;
};

}  // namespace skewers
