/*
 * Checks that SIGTERM and SIGINT become callbacks run later from the Qt event loop rather than
 * inside the handler, with one call per raise. Also checks that SIGTERM's earlier handler is back
 * once the watcher is destroyed.
 */
#include "ui/termination_signals.hpp"

#include <gtest/gtest.h>

#include <QTest>
#include <csignal>

namespace {

volatile std::sig_atomic_t earlier_handler_calls = 0;
extern "C" void earlier_handler(int) { earlier_handler_calls = earlier_handler_calls + 1; }

TEST(TerminationSignals, EachSignalReachesTheEventLoopOnce) {
  for (const int signal : {SIGTERM, SIGINT}) {
    int calls = 0;
    ks::TerminationSignals watcher([&calls] { ++calls; });
    std::raise(signal);
    EXPECT_EQ(calls, 0) << "the signal handler itself must not call back";
    EXPECT_TRUE(QTest::qWaitFor([&calls] { return calls == 1; }, 5000)) << signal;
    std::raise(signal);
    std::raise(signal);
    EXPECT_TRUE(QTest::qWaitFor([&calls] { return calls == 3; }, 5000)) << signal;
  }
}

TEST(TerminationSignals, TheEarlierHandlersReturnAfterwards) {
  struct sigaction own {
  }, before{};
  own.sa_handler = earlier_handler;
  sigemptyset(&own.sa_mask);
  ASSERT_EQ(::sigaction(SIGTERM, &own, &before), 0);
  {
    int calls = 0;
    ks::TerminationSignals watcher([&calls] { ++calls; });
    std::raise(SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&calls] { return calls == 1; }, 5000));
    // While the watcher exists, it takes SIGTERM and the earlier handler is not called.
    EXPECT_EQ(earlier_handler_calls, 0);
  }
  std::raise(SIGTERM);
  // With the watcher gone, raise runs the earlier handler at once.
  EXPECT_EQ(earlier_handler_calls, 1);
  ::sigaction(SIGTERM, &before, nullptr);
}

}  // namespace
