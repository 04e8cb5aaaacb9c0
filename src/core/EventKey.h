// EventKey: an event key text interned once, so the event bus finds an address by a number
// instead of comparing or hashing the text on every delivery.
//
//   static constexpr EventKey Win{"游戏胜利"};   // interned at its first use
//   bus->FireAction(AllEvent::Win);              // no text compared
//
// Every key of the same text gets the same number in one run of the program, whichever is
// used first; the text itself stays what the game matches (Chinese phrases, byte for byte).
// A key made at run time from a text (a designer-bound callback's key) is interned when it is
// made and keeps the interned copy of its text, so it outlives the string it was made from.
//
// Supports: keys in constant expressions (their text), implicit reading as a std::string_view,
// comparison with keys and texts. Does not support: forgetting a text (the table only grows,
// by one entry per distinct key text the game ever subscribes to or names); other threads
// than the main thread.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace skewers {

class EventKey {
 public:
  /// A key of `text`. In a constant expression the text must outlive the key (a literal);
  /// at run time the key is interned at once and keeps the interned copy.
  constexpr explicit EventKey(std::string_view text) : text_(text) {
    if (!std::is_constant_evaluated()) {
      id_ = Intern(text);
      text_ = TextOf(id_);
    }
  }

  /// The key text.
  constexpr std::string_view text() const { return text_; }
  constexpr operator std::string_view() const { return text_; }  // NOLINT: a key reads as its text

  /// The key's number, the same for every key of this text in this run of the program;
  /// never 0. The first call of a key made in a constant expression interns its text.
  std::uint32_t id() const {
    if (id_ == 0) id_ = Intern(text_);
    return id_;
  }

  /// The key's number if it was taken already (id() was called, or the key was made at run
  /// time); 0 otherwise. Never interns.
  std::uint32_t knownId() const { return id_; }

  /// The number of `text`: made at the first interning of that text, never 0.
  static std::uint32_t Intern(std::string_view text);
  /// The number of `text` if it was ever interned; 0 when it never was (nobody subscribed to it).
  static std::uint32_t Find(std::string_view text);
  /// The interned text of a number Intern gave; empty for 0 or an unknown number. The text lives
  /// as long as the program.
  static std::string_view TextOf(std::uint32_t id);

  friend constexpr bool operator==(const EventKey& a, const EventKey& b) { return a.text_ == b.text_; }
  friend constexpr bool operator==(const EventKey& a, std::string_view b) { return a.text_ == b; }

 private:
  std::string_view text_;
  mutable std::uint32_t id_ = 0;
};

}  // namespace skewers
