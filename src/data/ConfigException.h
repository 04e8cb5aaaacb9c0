// ConfigException: a lookup the configuration cannot answer — no table for a record type, a
// record of another type than asked for, two records with one id. Its what() is the game's
// message text exactly ("ConfigComponent not found key: Pellow.Common.OrderCfg").
#pragma once

#include <stdexcept>
#include <string>

namespace skewers {

class ConfigException : public std::runtime_error {
 public:
  explicit ConfigException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace skewers
