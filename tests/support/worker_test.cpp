#include "support/worker.hpp"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <vector>

namespace ks {
namespace {

// A job that holds the worker until the test lets it go, so every step is decided by
// the test and none by timing.
struct Gate {
  std::promise<void> entered;
  std::promise<void> open;
};

TEST(Worker, RunsHandedJobsInOrderAndReportsTheFirstFailureOnTheOwnersThread) {
  std::vector<std::string> done;  // read only after wait_until_idle
  Worker<std::string> worker([&done](std::string& job, const std::stop_token&) {
    if (job.starts_with("fail")) throw std::runtime_error(job);
    done.push_back(job);
  });
  worker.hand_over("a");
  worker.hand_over("fail 1");
  worker.hand_over("fail 2");
  worker.hand_over("b");  // a failure does not end the worker
  worker.wait_until_idle();
  EXPECT_EQ(done, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(worker.take_failure(), "fail 1");
  EXPECT_EQ(worker.take_failure(), std::nullopt);  // taken once
}

TEST(Worker, OneJobWaitsBehindTheRunningOneAndCancelStopsBoth) {
  Gate gate;
  std::vector<int> seen;
  bool stop_seen = false;
  Worker<int> worker([&](int& job, const std::stop_token& stop) {
    if (job == 1) {
      gate.entered.set_value();
      gate.open.get_future().wait();
      stop_seen = stop.stop_requested();
    }
    seen.push_back(job);
  });
  ASSERT_TRUE(worker.try_hand_over(1));
  gate.entered.get_future().wait();       // job 1 runs
  EXPECT_TRUE(worker.try_hand_over(2));   // waits in the slot
  EXPECT_FALSE(worker.try_hand_over(3));  // the slot is taken: dropped
  worker.cancel();                        // drops 2, sets the running job's token
  gate.open.set_value();
  worker.wait_until_idle();
  EXPECT_EQ(seen, std::vector<int>{1});
  EXPECT_TRUE(stop_seen);
  worker.hand_over(4);  // a cancel stops the jobs of its time, not the worker
  worker.wait_until_idle();
  EXPECT_EQ(seen, (std::vector<int>{1, 4}));
}

TEST(Worker, AfterShutDownNothingIsTaken) {
  int runs = 0;
  Worker<int> worker([&runs](int&, const std::stop_token&) { ++runs; });
  worker.hand_over(1);
  worker.wait_until_idle();
  worker.shut_down();
  EXPECT_FALSE(worker.try_hand_over(2));
  worker.hand_over(3);
  worker.wait_until_idle();
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace ks
