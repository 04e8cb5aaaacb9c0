// The static collection pools and their filling classes: reuse by identity, reset on return,
// refusal of containers the pool did not hand out, lengths of pooled arrays, and New/Free from
// several threads at once (this program also runs under ThreadSanitizer, so it uses no engine).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <list>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/ArrayPool.h"
#include "data/DictionaryPool.h"
#include "data/GenericPool.h"
#include "data/HashSetPool.h"
#include "data/ListPool.h"
#include "data/ManualPool.h"
#include "data/QueuePool.h"
#include "data/StackPool.h"
#include "data/XArrayPool.h"
#include "data/XDictionaryPool.h"
#include "data/XHashSetPool.h"
#include "data/XListPool.h"
#include "data/XQueuePool.h"
#include "data/XStackPool.h"

namespace skewers {
namespace {

// Each test uses element types of its own, so the process-wide pools start empty for it.
struct ListItem { int v = 0; };

TEST(ListPool, NewAfterFreeHandsOutTheSameListEmptied) {
  auto& list = ListPool<ListItem>::New();
  list.push_back({1});
  list.push_back({2});
  // The pool keeps owning the list after Free. The reference is used from here on only to compare
  // addresses.
  ListPool<ListItem>::Free(list);
  auto& again = ListPool<ListItem>::New();
  EXPECT_EQ(&again, &list);
  EXPECT_TRUE(again.empty());
  auto& other = ListPool<ListItem>::New();  // none idle: a new one
  EXPECT_NE(&other, &again);
  ListPool<ListItem>::Free(again);
  ListPool<ListItem>::Free(other);
  // The list freed last is handed out first, so the result is the second list and not the first.
  EXPECT_EQ(&ListPool<ListItem>::New(), &other) << "idle lists are taken last in first out";
}

// Every pool refuses what it did not hand out, and what it already took back, with its own
// message and argument name, and changes nothing.
TEST(CollectionPools, FreeOfAContainerNotInUseIsRefusedAndChangesNothing) {
  // The callables hide the element and container types, so one loop can run the same checks over
  // pools of different types.
  struct Case {
    const char* pool;
    // Passes a local container that never came from the pool.
    std::function<void()> freeForeign;
    // Takes one container from the pool and returns it twice; the second return must throw.
    std::function<void()> freeTwice;
    // A function and not a number, because the count is read before and after each step. ArrayPool
    // counts by length, so its entry asks for length 3.
    std::function<std::size_t()> idle;
    const char* message;
    const char* param;
  };
  // GenericPool calls New and Free on its items, so its item type implements IPoolable; ManualPool
  // takes a plain struct.
  struct Item : IPoolable {
    void New() override {}
    void Free() override {}
  };
  struct Plain {};
  using L = std::vector<double>;
  using D = std::unordered_map<int, double>;
  using H = std::unordered_set<double>;
  using Q = std::queue<double>;
  using S = std::stack<double>;
  const std::vector<Case> cases = {
      {"ListPool", [] { L l; ListPool<double>::Free(l); },
       [] { auto& l = ListPool<double>::New(); ListPool<double>::Free(l); ListPool<double>::Free(l); },
       [] { return CollectionPool<L, ListPool<double>>::IdleCount(); },
       "The list to free is not in use by the pool.", "list"},
      {"ArrayPool", [] { std::vector<double> a(3); ArrayPool<double>::Free(a); },
       [] { auto& a = ArrayPool<double>::New(3); ArrayPool<double>::Free(a); ArrayPool<double>::Free(a); },
       [] { return ArrayPool<double>::IdleCount(3); },
       "The array to free is not in use by the pool.", "array"},
      {"DictionaryPool", [] { D d; DictionaryPool<int, double>::Free(d); },
       [] { auto& d = DictionaryPool<int, double>::New(); DictionaryPool<int, double>::Free(d); DictionaryPool<int, double>::Free(d); },
       [] { return CollectionPool<D, DictionaryPool<int, double>>::IdleCount(); },
       "The dictionary to free is not in use by the pool.", "dictionary"},
      {"HashSetPool", [] { H h; HashSetPool<double>::Free(h); },
       [] { auto& h = HashSetPool<double>::New(); HashSetPool<double>::Free(h); HashSetPool<double>::Free(h); },
       [] { return CollectionPool<H, HashSetPool<double>>::IdleCount(); },
       "The hash set to free is not in use by the pool.", "hashSet"},
      {"QueuePool", [] { Q q; QueuePool<double>::Free(q); },
       [] { auto& q = QueuePool<double>::New(); QueuePool<double>::Free(q); QueuePool<double>::Free(q); },
       [] { return CollectionPool<Q, QueuePool<double>>::IdleCount(); },
       "The queue to free is not in use by the pool.", "queue"},
      {"StackPool", [] { S s; StackPool<double>::Free(s); },
       [] { auto& s = StackPool<double>::New(); StackPool<double>::Free(s); StackPool<double>::Free(s); },
       [] { return CollectionPool<S, StackPool<double>>::IdleCount(); },
       "The stack to free is not in use by the pool.", "stack"},
      {"GenericPool", [] { Item i; GenericPool<Item>::Free(i); },
       [] { auto& i = GenericPool<Item>::New([] { return Item{}; }); GenericPool<Item>::Free(i); GenericPool<Item>::Free(i); },
       [] { return CollectionPool<Item, GenericPool<Item>>::IdleCount(); },
       "The item to free is not in use by the pool.", "item"},
      {"ManualPool", [] { Plain p; ManualPool<Plain>::Free(p); },
       [] { auto& p = ManualPool<Plain>::New([] { return Plain{}; }); ManualPool<Plain>::Free(p); ManualPool<Plain>::Free(p); },
       [] { return CollectionPool<Plain, ManualPool<Plain>>::IdleCount(); },
       "The item to free is not in use by the pool.", "item"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pool);
    const std::size_t idleBefore = c.idle();
    // The exception is caught by hand because its message and parameter name are checked as well,
    // which EXPECT_THROW cannot do.
    try {
      c.freeForeign();
      ADD_FAILURE() << "freeing a foreign container must throw";
    } catch (const ArgumentException& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.ParamName(), c.param);
    }
    EXPECT_EQ(c.idle(), idleBefore);
    EXPECT_THROW(c.freeTwice(), ArgumentException);
    // One more than before holds only if the pool had nothing idle at the start: New then makes a
    // container and the first Free lists it. With an idle one to reuse, the count would end where
    // it began, so no other test may use these element types.
    EXPECT_EQ(c.idle(), idleBefore + 1) << "the second Free of one container must not list it twice";
  }
}

TEST(ArrayPool, HandsOutOnlyArraysOfTheRequestedLengthResetOnReturn) {
  auto& four = ArrayPool<std::string>::New(4);
  four = {"a", "b", "c", "d"};  // same length: callers fill, they do not resize
  auto& two = ArrayPool<std::string>::New(2);
  ArrayPool<std::string>::Free(four);
  ArrayPool<std::string>::Free(two);
  // Idle arrays are counted by length, so the array of length 2 that was also returned does not
  // appear here.
  EXPECT_EQ(ArrayPool<std::string>::IdleCount(4), 1u);
  auto& again = ArrayPool<std::string>::New(4);
  EXPECT_EQ(&again, &four);
  // The reset puts each element back to an empty string but keeps the length at 4, so the array
  // still fits the next request for that length.
  EXPECT_EQ(again, std::vector<std::string>(4)) << "every element is back at the default value";
  // An array of length 2 is idle at this point, but it must not be resized to serve a request for
  // 3.
  auto& three = ArrayPool<std::string>::New(3);
  EXPECT_NE(&three, &two);
  EXPECT_EQ(three.size(), 3u);
  auto& twoAgain = ArrayPool<std::string>::New(2);
  EXPECT_EQ(&twoAgain, &two);
  ArrayPool<std::string>::Free(again);
  ArrayPool<std::string>::Free(three);
  ArrayPool<std::string>::Free(twoAgain);
}

TEST(DictionaryPool, NewCopiesTheSourceAndFreeEmpties) {
  const std::unordered_map<std::string, int> source = {{"食物", 1}, {"刺底部", 2}};
  auto& d = DictionaryPool<std::string, int>::New(source);
  EXPECT_EQ(d, source);
  // An entry beyond the copied ones makes sure that Free empties the whole dictionary and not just
  // what came from the source.
  d["清理"] = 3;
  // The helper class deduces the key and value types from its argument. It returns the dictionary
  // to the same pool, as the equal address below shows.
  XDictionaryPool::Free(d);
  auto& again = DictionaryPool<std::string, int>::New();
  EXPECT_EQ(&again, &d);
  EXPECT_TRUE(again.empty());
  DictionaryPool<std::string, int>::Free(again);
}

TEST(GenericPool, ItemsAreToldWhenHandedOutAndTakenBack) {
  struct Counter : IPoolable {
    std::vector<std::string>* trace = nullptr;
    int uses = 0;
    void New() override { trace->push_back("New"); ++uses; }
    void Free() override { trace->push_back("Free"); }
  };
  std::vector<std::string> trace;
  int made = 0;
  // This factory hands over a unique_ptr, while others in these tests return the item by value. It
  // sets trace before the pool calls New() on the item, which writes through that pointer.
  auto make = [&] {
    ++made;
    auto c = std::make_unique<Counter>();
    c->trace = &trace;
    return c;
  };
  auto& a = GenericPool<Counter>::New(make);
  GenericPool<Counter>::Free(a);
  auto& b = GenericPool<Counter>::New(make);
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(made, 1);
  // The counter lives in the item and its Free() does not clear it, so 2 shows that one object
  // served both uses.
  EXPECT_EQ(b.uses, 2);
  EXPECT_EQ(trace, (std::vector<std::string>{"New", "Free", "New"}));
  GenericPool<Counter>::Free(b);

  struct Plain { int v = 0; };
  auto& p = ManualPool<Plain>::New([] { return Plain{7}; });
  p.v = 9;
  ManualPool<Plain>::Free(p);
  // The factory runs only when nothing is idle. The item is reused here, so its 9 is seen and not
  // the 7 of a new one.
  EXPECT_EQ(ManualPool<Plain>::New([] { return Plain{7}; }).v, 9) << "a manual pool resets nothing";
}

TEST(FillingClasses, FillInOrderFromAnySequence) {
  const std::list<int> source = {1, 2, 3};  // not an array: the fillers walk any sequence

  // Each of these calls takes a container from the matching pool, and the caller has to return it.
  auto& list = XListPool::ToListPooled(source);
  EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
  auto& array = XArrayPool::ToArrayPooled(source);
  EXPECT_EQ(array, (std::vector<int>{1, 2, 3}));
  auto& queue = XQueuePool::ToQueuePooled(source);
  EXPECT_EQ(queue.front(), 1);
  EXPECT_EQ(queue.back(), 3);
  auto& stack = XStackPool::ToStackPooled(source);
  // The elements are pushed in source order, so the last one, 3, is on top and popping gives the
  // reverse order.
  EXPECT_EQ(stack.top(), 3);
  EXPECT_EQ(stack.size(), 3u);
  // The repeated 2 is kept once, as in any set.
  auto& set = XHashSetPool::ToHashSetPooled(std::vector<int>{2, 2, 5});
  EXPECT_EQ(set, (std::unordered_set<int>{2, 5}));

  XListPool::Free(list);
  XArrayPool::Free(array);
  XQueuePool::Free(queue);
  XStackPool::Free(stack);
  XHashSetPool::Free(set);
  // The same address shows that the helper's Free and ListPool<int> work on one pool.
  EXPECT_EQ(&ListPool<int>::New(), &list);
  EXPECT_TRUE(StackPool<int>::New().empty());
  EXPECT_TRUE(QueuePool<int>::New().empty());
  EXPECT_EQ(ArrayPool<int>::IdleCount(3), 1u);
  std::vector<int> mine;
  // A list that no pool handed out is refused through the helper class just as it is by the pool
  // itself.
  EXPECT_THROW(XListPool::Free(mine), ArgumentException);
}

// Several threads take and return containers of one pool at once. A container handed to two
// threads at the same time would be written by both; the marks catch it, and ThreadSanitizer
// reports any unguarded access to the pool's state.
TEST(CollectionPools, ConcurrentNewAndFreeNeverShareAContainer) {
  // The default owner of -1 marks an array as reset; thread numbers start at 0, so they cannot be
  // mistaken for it.
  struct Mark { int owner = -1; };
  constexpr int kThreads = 8;
  constexpr int kRounds = 2000;
  std::atomic<int> clashes{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &clashes] {
      for (int i = 0; i < kRounds; ++i) {
        auto& list = ListPool<Mark>::New();
        if (!list.empty()) clashes.fetch_add(1);
        list.push_back({t});
        // The lengths go round 1, 2, 3, so the threads compete for arrays of several sizes, and
        // element 0 always exists.
        auto& array = ArrayPool<Mark>::New(static_cast<std::size_t>(1 + i % 3));
        if (array[0].owner != -1) clashes.fetch_add(1);
        array[0].owner = t;
        // Yielding while both containers are held gives other threads a chance to run and write to
        // them if they were shared.
        std::this_thread::yield();
        if (list.size() != 1 || list[0].owner != t || array[0].owner != t) clashes.fetch_add(1);
        // Both are returned before the next round, so a thread never holds more than one list. The
        // limit on idle lists below depends on this.
        ArrayPool<Mark>::Free(array);
        ListPool<Mark>::Free(list);
      }
    });
  }
  // All threads must have ended before the clash count and the pool's counts are read, or
  // containers still in use would be counted as busy.
  for (auto& th : threads) th.join();
  EXPECT_EQ(clashes.load(), 0);
  using Pool = CollectionPool<std::vector<Mark>, ListPool<Mark>>;
  EXPECT_EQ(Pool::BusyCount(), 0u);
  EXPECT_LE(Pool::IdleCount(), static_cast<std::size_t>(kThreads)) << "no more lists than threads holding one";
}

}  // namespace
}  // namespace skewers
