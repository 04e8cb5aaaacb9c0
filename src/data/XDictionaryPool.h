// XDictionaryPool: hands a pooled dictionary back (dictionaries are filled by DictionaryPool::New).
#pragma once

#include <unordered_map>

#include "data/DictionaryPool.h"

namespace skewers {

class XDictionaryPool {
 public:
  /// Returns `dictionary` to DictionaryPool (same errors as DictionaryPool::Free).
  template <class TKey, class TValue>
  static void Free(std::unordered_map<TKey, TValue>& dictionary) {
    DictionaryPool<TKey, TValue>::Free(dictionary);
  }
};

}  // namespace skewers
