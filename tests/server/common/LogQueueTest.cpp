/*
 * These tests run a LogQueue against a real pipe, with the test holding the read end and so
 * deciding whether the output is read in time, late, never or is closed. Writers hand lines to the
 * queue, which passes them to the pipe's write end; the text read back is split into lines and
 * checked. Each Pipe is declared before its LogQueue, so the descriptor is still open while the
 * queue shuts down.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/common/LogQueue.h"
#include "server/common/ServerProcess.h"

namespace {

using server::LogQueue;
using namespace std::chrono_literals;

struct Pipe {
  Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
  ~Pipe() {
    CloseRead();
    if (fds[1] >= 0) ::close(fds[1]);
  }
  // The -1 marks the end as closed. Without it the destructor, which also comes through here,
  // would close the same number twice and could hit a descriptor opened since.
  void CloseRead() {
    if (fds[0] >= 0) ::close(fds[0]);
    fds[0] = -1;
  }
  // Everything in the pipe until the writer side has nothing more for `quiet`.
  std::string ReadAvailable(std::chrono::milliseconds quiet = 300ms) const {
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    std::string text;
    auto lastData = std::chrono::steady_clock::now();
    char buffer[65536];
    // Silence ends the loop, not end of file: this object keeps the write end open itself, so read
    // would not report an end. Each chunk that arrives starts the quiet period anew.
    while (std::chrono::steady_clock::now() - lastData < quiet) {
      const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
      if (n > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
        lastData = std::chrono::steady_clock::now();
      } else {
        std::this_thread::sleep_for(5ms);
      }
    }
    return text;
  }
  int fds[2] = {-1, -1};
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

TEST(LogQueueTest, LinesFromManyThreadsArriveWholeStampedAndInEachThreadsOrder) {
  Pipe pipe;
  std::string text;
  std::thread reader([&] { text = pipe.ReadAvailable(1000ms); });
  {
    // Room for 100000 lines against the 8 x 1000 written, so that no line has a reason to be
    // dropped.
    LogQueue log(pipe.fds[1], 100000);
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t) {
      writers.emplace_back([&log, t] {
        for (int i = 0; i < 1000; ++i)
          log.Write("thread " + std::to_string(t) + " line " + std::to_string(i));
      });
    }
    for (std::thread& writer : writers)
      writer.join();
    log.Flush();
    EXPECT_EQ(log.dropped(), 0U);
  }
  // The join comes before text is used: until then the reader thread still writes to it.
  reader.join();
  const std::regex shape(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z thread (\d) line (\d+))");
  std::vector<int> next(8, 0);
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 8000U);
  for (const std::string& line : lines) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, shape)) << line;
    const int thread = std::stoi(match[1]);
    // Lines of different threads may mix freely, but within one thread the numbers must run 0, 1,
    // 2 and so on; next holds the one due for each.
    EXPECT_EQ(std::stoi(match[2]), next[thread]++) << line;
  }
}

// With stdout in a pipe nobody reads, a worker's Write must come back at once: the lines are
// dropped and counted, and the count is logged when the reader catches up.
TEST(LogQueueTest, AStuckReaderCostsDroppedLinesNotABlockedWriter) {
  Pipe pipe;
  auto log = std::make_unique<LogQueue>(pipe.fds[1], 64);
  constexpr int kLines = 20000;  // far more than the pipe and the queue hold
  auto writes = std::async(std::launch::async, [&] {
    for (int i = 0; i < kLines; ++i)
      log->Write("request " + std::to_string(i) + std::string(200, '.'));
  });
  ASSERT_EQ(writes.wait_for(20s), std::future_status::ready) << "Write blocked on the output";
  // Taken once the writes are over and before the pipe is drained, so it is the full loss that the
  // reports below must add up to.
  const std::uint64_t dropped = log->dropped();
  EXPECT_GT(dropped, 0U);

  const std::string text = pipe.ReadAvailable();
  const std::vector<std::string> lines = Lines(text);
  std::uint64_t reported = 0;
  std::size_t kept = 0;
  const std::regex droppedLine(R"(.*Z log: dropped (\d+) lines .*)");
  for (const std::string& line : lines) {
    std::smatch match;
    if (std::regex_match(line, match, droppedLine)) {
      // Added up, since the loss may be reported in several parts.
      reported += std::stoull(match[1]);
    } else {
      ++kept;
    }
  }
  EXPECT_EQ(reported, dropped);
  // Every line is either kept or counted as dropped, so the two make 20000 with none lost
  // silently.
  EXPECT_EQ(kept + dropped, static_cast<std::size_t>(kLines));
  log.reset();
}

TEST(LogQueueTest, EndsPromptlyWhenTheOutputIsNeverRead) {
  Pipe pipe;
  // The 5000 lines of 500 bytes come to 2.5 MB, far beyond a pipe's usual capacity, yet fit the
  // queue's 100000 lines, so much is still waiting when the shutdown begins.
  auto log = std::make_unique<LogQueue>(pipe.fds[1], 100000);
  for (int i = 0; i < 5000; ++i)
    log->Write(std::string(500, 'x'));
  auto ending = std::async(std::launch::async, [&] { log.reset(); });
  EXPECT_EQ(ending.wait_for(20s), std::future_status::ready) << "shutdown waits for the reader";
  ending.wait();
}

TEST(LogQueueTest, AReaderThatGoesAwayDoesNotEndTheProcess) {
  // Writing to a pipe without a reader raises SIGPIPE, whose default action ends the process.
  server::IgnoreSigpipe();
  Pipe pipe;
  pipe.CloseRead();
  LogQueue log(pipe.fds[1]);
  for (int i = 0; i < 100; ++i)
    log.Write("nobody listens");
  log.Flush();
  SUCCEED() << "still running after writing to a closed pipe";
}

TEST(LogQueueTest, LongTextsAreCutToOneLine) {
  Pipe pipe;
  {
    LogQueue log(pipe.fds[1]);
    log.Write(std::string(LogQueue::kMaxLineBytes * 3, 'y'));
    log.Flush();
  }
  const std::vector<std::string> lines = Lines(pipe.ReadAvailable());
  ASSERT_EQ(lines.size(), 1U);
  // The stamp, one space and the cut text; Lines has already taken off the newline.
  EXPECT_EQ(lines[0].size(), LogQueue::Timestamp().size() + 1 + LogQueue::kMaxLineBytes);
}

}  // namespace
