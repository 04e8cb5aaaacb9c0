// ArgumentException: a caller passed an argument the operation cannot take (a container the pool
// did not hand out, an absent instance). Carries the message and the argument's name apart, so
// the message text stays exactly the game's.
#pragma once

#include <stdexcept>
#include <string>

namespace skewers {

class ArgumentException : public std::invalid_argument {
 public:
  /// `message` is what() exactly; `paramName` names the offending argument.
  ArgumentException(const std::string& message, std::string paramName)
      : std::invalid_argument(message), paramName_(std::move(paramName)) {}

  /// The name of the argument that was refused ("list", "instance").
  const std::string& ParamName() const { return paramName_; }

 private:
  std::string paramName_;
};

}  // namespace skewers
