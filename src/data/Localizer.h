// Localizer: puts one localised string on its scene object — fetched by key id, or by text
// key when the id is 0 — and fetches it again whenever the language changes.
//
// The text is delivered through the event `事件`. With `autoText` set, and a Text on the same
// object when the Localizer is created, a listener added then writes the text into it; further
// listeners may be added in code. Without a LocalizeMgr it does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/QuilMono.h"
#include "data/LocalizeMgr.h"

namespace skewers {

class Localizer : public QuilMono {
  SKEWERS_TYPE(Localizer, QuilMono, "Quil.Localizer")

 public:
  /// An event with one text argument; listeners run in the order they were added.
  class TextEvent {
   public:
    void AddListener(std::function<void(const std::string&)> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    /// Calls the listeners present now with `text`.
    void Invoke(const std::string& text) const {
      const auto snapshot = listeners_;
      for (const auto& listener : snapshot) listener(text);
    }

   private:
    std::vector<std::function<void(const std::string&)>> listeners_;
  };

  /// The localisation manager, fetched at creation.
  Ref<LocalizeMgr> mgr;
  /// Raised with the fetched text before the first frame and after every language change.
  TextEvent 事件;
  /// The key id of the text; 0: look it up by keyString.
  std::uint32_t keyId = 0;
  /// The text key, used when keyId is 0.
  std::string keyString;
  /// Write the text into the object's Text (see above).
  bool autoText = true;

  /// Fetches the manager, adds the language-change handler and, with autoText, the listener that
  /// writes into the object's Text.
  void Awake() override;
  /// Fetches the text and raises `事件`.
  void Start() override;
  /// Removes the handler from the manager (when it is still there).
  void OnDestroy() override;
  void Reflect(Reflector& r) override;

 private:
  void Fetch();
};

}  // namespace skewers
