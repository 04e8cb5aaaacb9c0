// IConfig: what every configuration record offers — its id and its debug text.
//
// Records are plain types listed field by field in a Reflect member (id first, as "_id"); the
// tables, the save store and the record JSON all walk that one list. A record says with
// kShared whether holders share one object (levels, the player record) or each get a copy.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/TypeInfo.h"

namespace skewers {

class IConfig {
 public:
  virtual ~IConfig() = default;

  /// The record id, stored in the field "_id".
  virtual std::int64_t Id() const = 0;
  virtual void SetId(std::int64_t id) = 0;
  /// The record's type (its simple and qualified names).
  virtual const TypeInfo& GetType() const = 0;
  /// The record's debug text: its fields but the id, " ,name:value" each, ending in one space.
  virtual std::string ToString() const = 0;

  bool operator==(const IConfig&) const = default;

 protected:
  IConfig() = default;
  IConfig(const IConfig&) = default;
  IConfig& operator=(const IConfig&) = default;
};

}  // namespace skewers
