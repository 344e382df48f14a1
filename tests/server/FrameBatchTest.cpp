/*
 * Feeds FrameBatch a mix of messages and reads its output back the way a receiver would. Payload
 * makes recognisable bytes, Flatten joins the batch's buffer sequence into one vector, and Parse
 * splits that vector into frames again, so the comparison does not depend on how the batch spread
 * its data over buffers. The same batch is then cleared and refilled, which also checks that it
 * can be reused.
 */
#include "server/FrameBatch.h"

#include <gtest/gtest.h>

#include <boost/asio/buffer.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using server::FrameBatch;
using server::Message;

// The seed shifts the pattern, so neighbouring messages of similar size still differ. Values wrap
// at 256: index 20 with seed 3 gives 263, stored as 7.
Message Payload(std::size_t size, int seed) {
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(size);
  for (std::size_t i = 0; i < size; ++i)
    (*bytes)[i] = static_cast<std::uint8_t>(i * 13 + static_cast<std::size_t>(seed));
  return bytes;
}

std::vector<std::uint8_t> Flatten(FrameBatch& batch) {
  const auto& buffers = batch.Buffers();
  std::vector<std::uint8_t> out(boost::asio::buffer_size(buffers));
  boost::asio::buffer_copy(boost::asio::buffer(out), buffers);
  return out;
}

struct Frame {
  int first = 0;
  std::vector<std::uint8_t> payload;
};

// A plain reading of server frames, as a client would do it.
std::vector<Frame> Parse(const std::vector<std::uint8_t>& bytes) {
  std::vector<Frame> frames;
  std::size_t at = 0;
  while (at < bytes.size()) {
    Frame frame;
    frame.first = bytes.at(at);
    EXPECT_EQ(bytes.at(at + 1) & 0x80, 0) << "server frames are not masked";
    // Up to 125 the low seven bits are the length itself. 126 and 127 announce a big-endian length
    // in the next 2 or 8 bytes, so 65535 arrives as 126, 0xFF, 0xFF.
    std::uint64_t length = bytes.at(at + 1) & 0x7F;
    at += 2;
    const int extra = length == 126 ? 2 : length == 127 ? 8 : 0;
    if (extra > 0) length = 0;
    for (int i = 0; i < extra; ++i)
      length = (length << 8) | bytes.at(at++);
    frame.payload.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
    frames.push_back(std::move(frame));
  }
  return frames;
}

// Every length form and both sides of the copy threshold, behind already framed bytes, read
// back whole and in order; small payloads share the contiguous block, so a batch of game
// messages is a single buffer.
TEST(FrameBatchTest, MessagesOfEverySizeReadBackWholeAndInOrder) {
  const std::size_t sizes[] = {
      0,      1,      125, 126, FrameBatch::kCopyBelowBytes - 1, FrameBatch::kCopyBelowBytes,
      65'535, 65'536, 40,  41};
  FrameBatch batch;
  // The braces build the string from a list of characters, which keeps its zero byte: a final pong
  // frame with an empty payload.
  const std::string pong = {static_cast<char>(0x8A), 0x00};
  batch.AddFramed(pong);
  std::vector<Message> sent;
  for (int i = 0; i < static_cast<int>(std::size(sizes)); ++i) {
    sent.push_back(Payload(sizes[i], i));
    batch.AddBinary(sent.back());
  }
  const std::vector<std::uint8_t> wire = Flatten(batch);
  EXPECT_EQ(batch.bytes(), wire.size());
  EXPECT_EQ(batch.messages(), sent.size());
  const std::vector<Frame> frames = Parse(wire);
  ASSERT_EQ(frames.size(), sent.size() + 1);
  EXPECT_EQ(frames[0].first, 0x8A);
  EXPECT_TRUE(frames[0].payload.empty());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(sizes[i]);
    EXPECT_EQ(frames[i + 1].first, 0x82);
    EXPECT_EQ(frames[i + 1].payload, *sent[i]);
  }

  batch.Clear();
  EXPECT_TRUE(batch.empty());
  for (int i = 0; i < 100; ++i)
    batch.AddBinary(Payload(40, i));
  EXPECT_EQ(batch.Buffers().size(), 1U);
  EXPECT_EQ(Parse(Flatten(batch)).size(), 100U);
}

}  // namespace
