// ISub<M>: a part that knows its holder through the property Main.
#pragma once

namespace skewers {

template <class M>
class ISub {
 public:
  virtual ~ISub() = default;

  /// The holder; null when the part has none (or its holder is gone).
  virtual M* Main() const = 0;
  virtual void SetMain(M* main) = 0;

 protected:
  ISub() = default;
};

}  // namespace skewers
