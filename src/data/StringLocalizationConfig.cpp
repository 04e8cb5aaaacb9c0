/*
 * Formats a record as one line of labelled fields; `_id` is left out.
 */
#include "data/StringLocalizationConfig.h"

#include "data/Log.h"

namespace skewers {

std::string StringLocalizationConfig::ToString() const {
  return " ,keyID:" + Log::Text(keyID) + " ,key:" + key + " ,cn:" + cn + " ,en:" + en + " ";
}

}  // namespace skewers
