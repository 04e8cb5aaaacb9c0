// IDelegate: marks something that may subscribe to the event bus or serve as an event target.
#pragma once

namespace skewers {

/// Marker of an event-bus subscriber or target. QuilMono, QuilManager and Game carry it.
/// No operations. The bus tells engine objects (components) from plain objects by casting
/// through this base, and holds a generation-checked handle to the former.
class IDelegate {
 public:
  virtual ~IDelegate() = default;

 protected:
  IDelegate() = default;
  IDelegate(const IDelegate&) = default;
  IDelegate& operator=(const IDelegate&) = default;
};

}  // namespace skewers
