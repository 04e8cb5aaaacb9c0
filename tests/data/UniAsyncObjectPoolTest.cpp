// UniAsyncObjectPool on the virtual clock: renting from the factory or the idle queue, the order
// of the callbacks, activation of scene objects, shrinking, preloading in batches, disposal, and
// a pool destroyed while a rent waits for its factory.
#include "data/UniAsyncObjectPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/Harness.h"

namespace skewers {
namespace {

using testing::EngineTest;

// Pools here are driven by factories whose delay is counted in frames, so RunFrames decides when a
// pending rent or preload can finish. A factory with no delay finishes inside the call, which is
// why many tests read RentAsync().Result() without running a frame. Each Piece takes its serial
// from the fixture's `made` counter, so that counter tells a reused instance from a new one. Tests
// keep their own Ref copies after a return, because a Ref turning false shows that the pool let
// its object be destroyed.
class Piece : public Component {
  SKEWERS_TYPE(Piece, Component, "Tests.Piece")
 public:
  int serial = 0;
};

class UniAsyncObjectPoolTest : public EngineTest {
 protected:
  // A factory that makes a new object with a Piece after `frames` frames (0: at once).
  std::function<Task<Ref<Piece>>()> Factory(int frames = 0) {
    return [this, frames]() -> Task<Ref<Piece>> {
      // The counter moves only after the wait, so a creation still pending is not yet in `made`.
      if (frames > 0) co_await DelayFrame(frames);
      GameObject& go = GameObject::Create("piece " + std::to_string(++made));
      Piece& p = go.AddComponent<Piece>();
      p.serial = made;
      co_return Ref<Piece>(p);
    };
  }
  int made = 0;
};

TEST_F(UniAsyncObjectPoolTest, RentFromAnEmptyPoolMakesAnInstanceAndActivatesIt) {
  UniAsyncObjectPool<Ref<Piece>> pool(Factory(2));
  Task<Ref<Piece>> rent = pool.RentAsync();
  EXPECT_FALSE(rent.IsCompleted());
  RunFrames(2);
  ASSERT_TRUE(rent.IsCompletedSuccessfully());
  Ref<Piece> piece = rent.Result();
  ASSERT_TRUE(piece);
  EXPECT_EQ(made, 1);

  piece->gameObject().SetActive(false);
  pool.Return(piece);
  EXPECT_FALSE(piece->gameObject().activeSelf());
  EXPECT_EQ(pool.Count(), 1);
  // Switched off again so that the active check after the second rent can pass only if renting
  // activated the object.
  piece->gameObject().SetActive(false);
  Task<Ref<Piece>> again = pool.RentAsync();
  ASSERT_TRUE(again.IsCompletedSuccessfully()) << "an idle instance is handed out at once";
  EXPECT_EQ(again.Result(), piece);
  EXPECT_TRUE(piece->gameObject().activeSelf());
  EXPECT_EQ(made, 1);
}

TEST_F(UniAsyncObjectPoolTest, CallersCallbacksRunBeforeTheDefaultOnRentAndAfterItOnReturn) {
  std::vector<std::string> order;
  UniAsyncObjectPool<Ref<Piece>> pool(
      Factory(), true,
      [&](Ref<Piece>& p) { order.push_back(std::string("rent, active ") + (p->gameObject().activeSelf() ? "1" : "0")); },
      [&](Ref<Piece>& p) { order.push_back(std::string("return, active ") + (p->gameObject().activeSelf() ? "1" : "0")); });
  Ref<Piece> p = pool.RentAsync().Result();
  pool.Return(p);
  // The pool holds one idle instance, so this rent yields `p` again, and `p` can be returned
  // below.
  pool.RentAsync().Result()->gameObject().SetActive(false);
  pool.Return(p);
  // A new object is already active at its first rent. The second rent reports 0 because the
  // caller's callback sees the object before the default one activates it, and a return reports 0
  // because the default has already deactivated it.
  EXPECT_EQ(order, (std::vector<std::string>{"rent, active 1", "return, active 0", "rent, active 0", "return, active 0"}));

  // Without the default callbacks nothing is activated or deactivated.
  UniAsyncObjectPool<Ref<Piece>> plain(Factory(), false);
  Ref<Piece> q = plain.RentAsync().Result();
  plain.Return(q);
  EXPECT_TRUE(q->gameObject().activeSelf());
}

TEST_F(UniAsyncObjectPoolTest, IdleInstancesAreHandedOutOldestFirst) {
  UniAsyncObjectPool<Ref<Piece>> pool(Factory());
  Ref<Piece> a = pool.RentAsync().Result();
  Ref<Piece> b = pool.RentAsync().Result();
  // Returned in the reverse of creation order: age in the queue counts from the return, so `b`
  // comes out first.
  pool.Return(b);
  pool.Return(a);
  EXPECT_EQ(pool.RentAsync().Result(), b);
  EXPECT_EQ(pool.RentAsync().Result(), a);
}

TEST_F(UniAsyncObjectPoolTest, ShrinkLetsTheOldestGo) {
  UniAsyncObjectPool<Ref<Piece>> pool(Factory());
  std::vector<Ref<Piece>> pieces;
  for (int i = 0; i < 5; ++i) pieces.push_back(pool.RentAsync().Result());
  for (auto& p : pieces) pool.Return(p);
  int rentedOnClear = 0;
  // Added after the five rents, so it counts only calls made by shrinking or clearing.
  pool.OnBeforeRent.push_back([&](Ref<Piece>&) { ++rentedOnClear; });
  // Half of 5 is 2.5, and 2 stay: the first three returned go, and without the third argument no
  // rent callback runs for them.
  pool.Shrink(0.5f, 1);
  EXPECT_EQ(pool.Count(), 2);
  EXPECT_EQ(rentedOnClear, 0);
  RunFrames(1);  // destruction happens at the end of the frame
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(pieces[static_cast<std::size_t>(i)]) << "piece " << i;
  EXPECT_TRUE(pieces[3]);
  EXPECT_TRUE(pieces[4]);

  pool.Shrink(7.0f, 0, true);  // a ratio above 1 counts as 1: nothing goes
  EXPECT_EQ(pool.Count(), 2);
  pool.Clear(true);
  EXPECT_EQ(pool.Count(), 0);
  // Both calls come from Clear(true), one for each instance left; the shrink before it removed
  // nothing and so added none.
  EXPECT_EQ(rentedOnClear, 2);

  UniAsyncObjectPool<Ref<Piece>> fresh(Factory());
  fresh.Shrink(0, 0);  // no queue yet
  EXPECT_EQ(fresh.Count(), 0);
}

TEST_F(UniAsyncObjectPoolTest, PreloadFillsInBatchesOfThreshold) {
  UniAsyncObjectPool<Ref<Piece>> pool(Factory(1));
  std::vector<std::int64_t> madeAt;
  Task<> preload = pool.PreloadAsync(5, 2);
  // The limit of 10 frames makes a stuck preload fail the assertion below instead of looping
  // forever.
  for (int frame = 0; frame < 10 && !preload.IsCompleted(); ++frame) {
    RunFrames(1);
    // A total is noted only when it differs from the last one, so the list shows the batches and
    // not the frames between them.
    if (madeAt.empty() || madeAt.back() != made) madeAt.push_back(made);
  }
  ASSERT_TRUE(preload.IsCompletedSuccessfully());
  EXPECT_EQ(pool.Count(), 5);
  EXPECT_EQ(made, 5);
  // Two at a time, a batch after the one before has landed: 2, 4, then the last one.
  EXPECT_EQ(madeAt, (std::vector<std::int64_t>{2, 4, 5}));
  for (auto& root : engine->ActiveScene().roots()) EXPECT_FALSE(root->activeSelf()) << root->name() << " waits idle";

  Task<> none = pool.PreloadAsync(9, 0);
  EXPECT_TRUE(none.IsCompletedSuccessfully()) << "a threshold of 0 ends at once";
  EXPECT_EQ(pool.Count(), 5);
}

TEST_F(UniAsyncObjectPoolTest, ANewPreloadCancelsTheRunningOne) {
  UniAsyncObjectPool<Ref<Piece>> pool(Factory(1));
  Task<> first = pool.PreloadAsync(10, 1);
  // The first preload already has its batch of one in flight and nothing has landed, so this one
  // still makes its full two: 1 + 2 = 3 in the pool.
  Task<> second = pool.PreloadAsync(2, 2);
  RunFrames(3);
  EXPECT_TRUE(first.IsCompletedSuccessfully()) << "a canceled preload stops quietly";
  EXPECT_TRUE(second.IsCompletedSuccessfully());
  EXPECT_EQ(pool.Count(), 3) << "the first preload's batch in flight still lands";
}

TEST_F(UniAsyncObjectPoolTest, ErrorsAfterDisposalWithoutFactoryAndForNone) {
  UniAsyncObjectPool<Ref<Piece>> pool(nullptr);
  // A missing factory does not throw at the call; the error waits in the task until Result() is
  // read.
  Task<Ref<Piece>> rent = pool.RentAsync();
  ASSERT_TRUE(rent.IsFaulted());
  try {
    rent.Result();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "createInstanceAsync != null");
  }
  Task<> preload = pool.PreloadAsync(1, 1);
  EXPECT_TRUE(preload.IsFaulted());
  (void)preload.Exception();

  try {
    // Return has no task to carry an error, so it throws directly.
    pool.Return(Ref<Piece>());
    ADD_FAILURE() << "returning none must throw";
  } catch (const ArgumentException& e) {
    EXPECT_EQ(e.ParamName(), "instance");
  }

  GameObject& go = GameObject::Create();
  Ref<Piece> p(go.AddComponent<Piece>());
  pool.createInstanceAsync = Factory();
  // The pool accepts an instance its factory did not make.
  pool.Return(p);
  pool.Dispose();
  EXPECT_TRUE(pool.isDisposed());
  EXPECT_EQ(pool.Count(), 0) << "disposal lets the idle instances go";
  RunFrames(1);
  EXPECT_FALSE(p);
  pool.Dispose();  // twice: nothing
  EXPECT_THROW(pool.Return(Ref<Piece>(GameObject::Create().AddComponent<Piece>())), std::logic_error);
  Task<Ref<Piece>> late = pool.RentAsync();
  ASSERT_TRUE(late.IsFaulted());
  try {
    late.Result();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "ObjectPool was already disposed.");
  }
}

TEST_F(UniAsyncObjectPoolTest, PreloadStillRunningAtDisposalFailsItsNextReturn) {
  UniAsyncObjectPool<Ref<Piece>> pool(Factory(1));
  Task<> preload = pool.PreloadAsync(3, 3);
  // All three creations are in flight as one batch, so each instance can only arrive after
  // disposal. The error from returning it reaches the log, not the preload's task.
  pool.Dispose();
  RunFrames(2);
  EXPECT_TRUE(preload.IsCompletedSuccessfully()) << "the failed batch ends the preload";
  EXPECT_EQ(pool.Count(), 0);
  EXPECT_TRUE(log.Contains("UnobservedTaskException: ObjectPool was already disposed."));
}

TEST_F(UniAsyncObjectPoolTest, PoolDestroyedWhileARentWaitsEndsTheRent) {
  auto pool = std::make_unique<UniAsyncObjectPool<Ref<Piece>>>(Factory(2));
  Task<Ref<Piece>> rent = pool->RentAsync();
  Task<> preload = pool->PreloadAsync(2, 2);
  pool.reset();
  // One frame more than the factory's delay, so the creations come due after the pool is gone. The
  // rent must then end as canceled rather than stay pending.
  RunFrames(3);
  EXPECT_TRUE(rent.IsCanceled());
  EXPECT_TRUE(preload.IsCompleted());
}

TEST_F(UniAsyncObjectPoolTest, PlainValuesAreLeftAlone) {
  int next = 0;
  UniAsyncObjectPool<int> pool([&]() -> Task<int> { co_return ++next; });
  EXPECT_EQ(pool.RentAsync().Result(), 1);
  // An empty Ref is refused, but 0 is an ordinary int and is queued, even though the factory never
  // made it.
  pool.Return(0);  // a number is never none
  EXPECT_EQ(pool.Count(), 1);
  pool.Shrink(0, 0);
  EXPECT_EQ(pool.Count(), 0);
  // The largest 32-bit signed integer, so the default sets no practical limit.
  EXPECT_EQ(pool.MaxPoolCount(), 2147483647);
}

}  // namespace
}  // namespace skewers
