// Under -fsanitize=thread GCC warns at each memory fence in Asio's handler calls, which
// ThreadSanitizer does not model; the hand-over goes through Asio's scheduler mutex, which it
// does see.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "server/SendFlusher.h"

namespace {

using server::Flushable;
using server::SendFlusher;
using namespace std::chrono_literals;
using Clock = SendFlusher::Clock;

// Notes when it was flushed, and may schedule itself again from its flush.
struct Recorder : Flushable {
  std::vector<Clock::time_point> flushed;
  SendFlusher* again = nullptr;
  std::shared_ptr<Recorder> self;
  void Flush() override {
    flushed.push_back(Clock::now());
    if (again != nullptr) {
      SendFlusher* const flusher = std::exchange(again, nullptr);
      flusher->Schedule(self);
    }
  }
};

TEST(SendFlusher, ConnectionsWaitingTogetherShareOneWindow) {
  boost::asio::io_context worker(1);
  SendFlusher flusher(worker, 30ms);
  std::vector<std::shared_ptr<Recorder>> targets;
  for (int i = 0; i < 5; ++i)
    targets.push_back(std::make_shared<Recorder>());
  const Clock::time_point scheduled = Clock::now();
  // From other threads too: a roommate's message comes from whichever worker read it.
  std::thread other([&] { flusher.Schedule(targets[0]); });
  other.join();
  for (std::size_t i = 1; i < targets.size(); ++i)
    flusher.Schedule(targets[i]);
  worker.run();
  for (const auto& target : targets) {
    ASSERT_EQ(target->flushed.size(), 1U);
    // Never before the window: what comes meanwhile is meant to join the write.
    EXPECT_GE(target->flushed[0] - scheduled, 30ms);
  }
  EXPECT_EQ(flusher.windows(), 1U);
  EXPECT_EQ(flusher.flushes(), 5U);
}

TEST(SendFlusher, AScheduleDuringAFlushWaitsForTheNextWindow) {
  boost::asio::io_context worker(1);
  SendFlusher flusher(worker, 20ms);
  auto target = std::make_shared<Recorder>();
  target->self = target;
  target->again = &flusher;
  flusher.Schedule(target);
  worker.run();
  target->self.reset();
  ASSERT_EQ(target->flushed.size(), 2U);
  EXPECT_GE(target->flushed[1] - target->flushed[0], 20ms);
  EXPECT_EQ(flusher.windows(), 2U);
}

TEST(SendFlusher, NothingWaitingArmsNoTimer) {
  boost::asio::io_context worker(1);
  SendFlusher flusher(worker, 10ms);
  // With nothing scheduled the worker has no work: run returns at once.
  const Clock::time_point start = Clock::now();
  worker.run();
  EXPECT_LT(Clock::now() - start, 10ms);
  EXPECT_EQ(flusher.windows(), 0U);
}

}  // namespace
