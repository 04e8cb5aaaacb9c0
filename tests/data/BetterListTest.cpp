// BetterList: growth of the storage, insertion and removal keeping the order, the stable sort,
// trimming and the shared storage of ToArray, and enumeration that reads the size afresh.
#include "data/BetterList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace skewers {
namespace {

// Copies a list's elements out through its own iteration, which gives the tests below a plain
// vector to compare. They look at two numbers that differ: size, the count of elements in use, and
// buffer->size(), the slots that are allocated. Most operations change just the first; growth,
// trimming and release change the storage too. Several checks read the buffer directly to see what
// is left in slots beyond the count.
template <class T>
std::vector<T> Contents(BetterList<T>& list) {
  std::vector<T> out;
  for (T& item : list) out.push_back(item);
  return out;
}

TEST(BetterList, StorageStartsAt32SlotsAndDoubles) {
  BetterList<int> list;
  // Storage is allocated by the first Add, not by construction, so code that reads buffer must
  // expect null.
  EXPECT_EQ(list.buffer, nullptr);
  list.Add(0);
  ASSERT_NE(list.buffer, nullptr);
  EXPECT_EQ(list.buffer->size(), 32u);
  for (int i = 1; i < 32; ++i) list.Add(i);
  EXPECT_EQ(list.buffer->size(), 32u);
  // With 32 slots in use, this Add first doubles the storage to 64 and then takes slot 32; the
  // loop below checks that growth carried the old elements over.
  list.Add(32);  // the 33rd
  EXPECT_EQ(list.buffer->size(), 64u);
  EXPECT_EQ(list.size, 33);
  for (int i = 0; i < 33; ++i) EXPECT_EQ(list[i], i);
}

TEST(BetterList, InsertAndRemoveKeepTheOrderOfTheRest) {
  BetterList<std::string> list;
  for (const char* s : {"a", "b", "c"}) list.Add(s);
  list.Insert(1, "x");
  EXPECT_EQ(Contents(list), (std::vector<std::string>{"a", "x", "b", "c"}));
  // The list holds four elements here, so index 4 equals the size and appends. The negative index
  // in the next call appends as well and raises no error.
  list.Insert(4, "end");  // not below size: appends
  list.Insert(-1, "tail");
  EXPECT_EQ(Contents(list), (std::vector<std::string>{"a", "x", "b", "c", "end", "tail"}));

  EXPECT_TRUE(list.Contains("c"));
  EXPECT_EQ(list.IndexOf("c"), 3);
  EXPECT_EQ(list.IndexOf("zz"), -1);
  EXPECT_TRUE(list.Remove("x"));
  EXPECT_FALSE(list.Remove("x"));
  // Six elements became five, so slot 5 is free. Resetting it to an empty string keeps the storage
  // from holding on to the removed text.
  EXPECT_EQ((*list.buffer)[5], "") << "the freed last slot is cleared";
  list.RemoveAt(0);
  list.RemoveAt(17);  // outside: nothing
  list.RemoveAt(-1);
  EXPECT_EQ(Contents(list), (std::vector<std::string>{"b", "c", "end", "tail"}));
  EXPECT_EQ(list.Pop(), "tail");
  EXPECT_EQ((*list.buffer)[3], "");
  EXPECT_EQ(list.size, 3);

  BetterList<std::string> empty;
  // With nothing to take, Pop returns a default value, which a caller cannot tell from a stored
  // empty string without checking size.
  EXPECT_EQ(empty.Pop(), "");
  EXPECT_FALSE(empty.Contains(""));
  empty.RemoveAt(0);
}

TEST(BetterList, SortIsStable) {
  // Pairs (key, arrival): equal keys must keep their arrival order.
  BetterList<std::pair<int, int>> list;
  // Key 1 arrives at positions 1, 3 and 6 and must come out in that order; an unstable sort could
  // swap those pairs.
  const std::vector<int> keys = {3, 1, 2, 1, 3, 2, 1, 0, 2};
  for (int i = 0; i < static_cast<int>(keys.size()); ++i) list.Add({keys[static_cast<std::size_t>(i)], i});
  // The comparer gives a negative, zero or positive number. Subtraction is enough for keys this
  // small, but it could overflow for values far apart.
  list.Sort([](const auto& l, const auto& r) { return l.first - r.first; });
  EXPECT_EQ(Contents(list), (std::vector<std::pair<int, int>>{
                                {0, 7}, {1, 1}, {1, 3}, {1, 6}, {2, 2}, {2, 5}, {2, 8}, {3, 0}, {3, 4}}));
  BetterList<int> none;
  none.Sort([](int l, int r) { return l - r; });  // no storage: nothing to do
  EXPECT_EQ(none.size, 0);
}

TEST(BetterList, ClearKeepsStorageReleaseAndTrimDropIt) {
  BetterList<int> list;
  for (int i = 0; i < 5; ++i) list.Add(i);
  auto storage = list.buffer;
  list.Clear();
  EXPECT_EQ(list.size, 0);
  EXPECT_EQ(list.buffer, storage);
  // Only the count went to 0, so slot 4 still holds its old value.
  EXPECT_EQ((*list.buffer)[4], 4) << "Clear leaves the contents in the storage";

  for (int i = 0; i < 3; ++i) list.Add(10 + i);
  // Trims as it returns: the 32 slots shrink to the three in use, so the old 3 and 4 beyond them
  // are gone. Writing to the array changes the list.
  auto array = list.ToArray();
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(*array, (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(array, list.buffer) << "ToArray shares the list's own storage";
  (*array)[0] = 99;
  EXPECT_EQ(list[0], 99);

  list.Release();
  EXPECT_EQ(list.buffer, nullptr);
  EXPECT_EQ(list.size, 0);
  EXPECT_EQ(list.ToArray(), nullptr) << "an empty list gives none";
  list.Add(1);
  list.Clear();
  // Trimming a list with no elements drops the storage completely, where Clear alone keeps it.
  list.Trim();
  EXPECT_EQ(list.buffer, nullptr);
}

TEST(BetterList, EnumerationReadsTheSizeAfreshAtEachStep) {
  BetterList<int> list;
  for (int i = 0; i < 6; ++i) list.Add(i);
  std::vector<int> seen;
  // At item 1 the size falls from 6 to 5, dropping the 5; at item 2 the 7 goes into the freed slot
  // and the size is 6 again. An end position taken before the loop would not follow such changes.
  for (int& item : list) {
    seen.push_back(item);
    if (item == 1) list.RemoveAt(list.size - 1);  // the walk stops one element earlier
    if (item == 2) list.Add(7);                   // and sees an element added during it
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 7}));
}

}  // namespace
}  // namespace skewers
