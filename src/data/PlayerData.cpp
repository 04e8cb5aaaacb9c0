/*
 * Joins a player record's fields into one line of text for reading; _id is left out, so rows
 * differing only in id print alike.
 */
#include "data/PlayerData.h"

#include "data/Log.h"

namespace skewers {

std::string PlayerData::ToString() const {
  return " ,currentLevel:" + Log::Text(currentLevel) + " ,maxLevel:" + Log::Text(maxLevel) +
         " ,coin:" + Log::Text(coin) + " ,isAudioOn:" + Log::Text(isAudioOn) +
         " ,isAudioFXOn:" + Log::Text(isAudioFXOn) + " ,isShakeOn:" + Log::Text(isShakeOn) +
         " ,isRemoveAds:" + Log::Text(isRemoveAds) + " ";
}

}  // namespace skewers
