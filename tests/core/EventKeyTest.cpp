// Event keys: one number per text whichever key is used first, texts kept for as long as the
// program runs, and looking a text up without interning it.
#include "core/EventKey.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/AllEvent.h"

namespace skewers {
namespace {

TEST(EventKeyTest, EveryKeyOfOneTextHasOneNumber) {
  static_assert(AllEvent::Win.text() == "游戏胜利", "a catalogue key is a constant");
  const EventKey made{std::string("游戏胜利")};
  EXPECT_NE(made.id(), 0u);
  EXPECT_EQ(AllEvent::Win.id(), made.id());
  EXPECT_EQ(EventKey::Intern("游戏胜利"), made.id());
  EXPECT_EQ(EventKey::Find("游戏胜利"), made.id());
  EXPECT_NE(AllEvent::Lose.id(), AllEvent::Win.id());
  EXPECT_NE(EventKey::Intern("游戏胜利 "), made.id()) << "one byte more is another key";
  EXPECT_EQ(EventKey::TextOf(made.id()), "游戏胜利");
  EXPECT_TRUE(made == AllEvent::Win);
  EXPECT_TRUE(made == std::string_view("游戏胜利"));
  EXPECT_FALSE(AllEvent::Win == AllEvent::Lose);
}

TEST(EventKeyTest, AKeyMadeFromATextOutlivesTheText) {
  auto text = std::make_unique<std::string>("a key read from a template, long enough for the heap");
  const EventKey key{*text};
  const std::uint32_t id = key.id();
  text.reset();  // under ASan, reading the text of the key now must not touch freed memory
  EXPECT_EQ(key.text(), "a key read from a template, long enough for the heap");
  EXPECT_EQ(EventKey::TextOf(id), key.text());
}

TEST(EventKeyTest, FindingATextDoesNotInternIt) {
  EXPECT_EQ(EventKey::Find("a text nobody ever subscribed to"), 0u);
  EXPECT_EQ(EventKey::Find("a text nobody ever subscribed to"), 0u);
  EXPECT_EQ(EventKey::TextOf(0), "");
  const std::uint32_t id = EventKey::Intern("a text nobody ever subscribed to");
  EXPECT_EQ(EventKey::Find("a text nobody ever subscribed to"), id);
}

}  // namespace
}  // namespace skewers
