// DictionaryPool<TKey, TValue>: a thread-safe static pool of dictionaries (hash maps), one pool per
// key and value type.
#pragma once

#include <memory>
#include <unordered_map>

#include "data/CollectionPool.h"

namespace skewers {

template <class TKey, class TValue>
class DictionaryPool {
 public:
  using Dictionary = std::unordered_map<TKey, TValue>;

  /// A dictionary owned by the pool (the most recently freed one, or a new one), empty or, when
  /// `source` is given, holding a copy of each of its pairs.
  static Dictionary& New(const Dictionary* source = nullptr) {
    return CollectionPool<Dictionary, DictionaryPool<TKey, TValue>>::New([] { return std::make_unique<Dictionary>(); },
                                           [source](Dictionary& d) {
                                             if (source)
                                               for (const auto& [key, value] : *source) d.emplace(key, value);
                                           });
  }
  static Dictionary& New(const Dictionary& source) { return New(&source); }

  /// Empties `dictionary` and makes it idle. Throws ArgumentException("The dictionary to free is
  /// not in use by the pool.", "dictionary") for one the pool did not hand out, changing nothing.
  static void Free(Dictionary& dictionary) {
    CollectionPool<Dictionary, DictionaryPool<TKey, TValue>>::Free(dictionary, [](Dictionary& d) { d.clear(); },
                                     "The dictionary to free is not in use by the pool.", "dictionary");
  }
};

}  // namespace skewers
