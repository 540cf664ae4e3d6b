// A call made once and posted again and again: on each loop (Qt's, the poll loop of the
// platform tests, the simulated world's) it keeps its place among the posted calls, waits
// at most once at a time, and never runs once withdrawn or gone.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sim/support/SimLoop.h"
#include "support/PollLoop.h"
#include "ui/QtEventLoop.h"

namespace zelkora::test {
namespace {

template <class Loop>
class PostedCallTest : public ::testing::Test {
 protected:
  // Runs the loop until `count` calls have run (or two seconds, virtual ones in the
  // simulated world, have passed).
  bool runUntilRan(size_t count) {
    return loop_.waitUntil([&] { return ran_.size() >= count; }, 2000);
  }
  std::function<void()> record(int n) {
    return [this, n] { ran_.push_back(n); };
  }

  Loop loop_;
  std::vector<int> ran_;
};

using Loops = ::testing::Types<QtEventLoop, PollLoop, sim::SimLoop>;
TYPED_TEST_SUITE(PostedCallTest, Loops);

TYPED_TEST(PostedCallTest, KeepsItsPlaceWaitsOnceAndMayBePostedAgainWhileItRuns) {
  EventLoop& loop = this->loop_;
  int runs = 0;
  PostedCall made([&] {
    this->ran_.push_back(2);
    // Taken out of the queue before it runs: this post queues it behind what waits.
    if (++runs == 1) loop.post(made);
  });
  loop.post(this->record(1));
  loop.post(made);
  loop.post(this->record(3));
  loop.post(made);  // already waiting: stays where it is
  EXPECT_TRUE(made.waiting());
  loop.post(this->record(4));
  ASSERT_TRUE(this->runUntilRan(5));
  EXPECT_EQ(this->ran_, (std::vector<int>{1, 2, 3, 4, 2}));
  EXPECT_FALSE(made.waiting());
}

TYPED_TEST(PostedCallTest, AWithdrawnOrDestroyedCallNeverRunsAndAFreshPostQueuesItAtTheEnd) {
  EventLoop& loop = this->loop_;
  PostedCall withdrawn(this->record(1));
  auto destroyed = std::make_unique<PostedCall>(this->record(2));
  loop.post(withdrawn);
  loop.post(*destroyed);
  loop.post(this->record(3));
  withdrawn.withdraw();
  EXPECT_FALSE(withdrawn.waiting());
  destroyed.reset();
  loop.post(this->record(4));
  loop.post(withdrawn);
  loop.post(this->record(5));
  ASSERT_TRUE(this->runUntilRan(4));
  EXPECT_EQ(this->ran_, (std::vector<int>{3, 4, 1, 5}));
}

}  // namespace
}  // namespace zelkora::test
