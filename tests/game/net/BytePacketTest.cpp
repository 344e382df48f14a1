/*
 * Pins the exact bytes BytePacket writes and where its cursor stands after reads, then checks the
 * event, decoder and byte utilities that use the same layout. Writers leave position alone, so a
 * packet can be read from its start right after it was filled. Readers move position forward even
 * when they throw. A packet built from bytes with false starts at 0, while true first consumes a
 * four-byte type.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/net/BinaryIOEvent.h"
#include "game/net/BinaryUtils.h"
#include "game/net/ByteDecoder.h"
#include "game/net/BytePacket.h"

namespace game {
namespace {

using Bytes = std::vector<std::uint8_t>;

// expected is the whole buffer after write ran on an empty packet, so a stray byte fails a row
// just as a wrong one does.
struct WriteCase {
  const char* name;
  std::function<void(BytePacket&)> write;
  Bytes expected;
};

// Integers and floats take four bytes, lowest first: -2 is 0xFFFFFFFE and goes out as FE FF FF FF,
// 1.0F is 0x3F800000 and goes out as 00 00 80 3F. Text that cannot be written adds nothing, not
// even a length.
TEST(BytePacketTest, WritersAppendExactBytes) {
  const std::vector<WriteCase> cases = {
      {"empty string", [](BytePacket& p) { p.Write(""); }, {0, 0, 0, 0}},
      // "ção": three characters, five UTF-8 bytes.
      {"utf8 count",
       [](BytePacket& p) { p.Write(std::string("\xC3\xA7\xC3\xA3o")); },
       {5, 0, 0, 0, 0xC3, 0xA7, 0xC3, 0xA3, 'o'}},
      {"negative int", [](BytePacket& p) { p.Write(std::int32_t{-2}); }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"float", [](BytePacket& p) { p.Write(1.0F); }, {0, 0, 0x80, 0x3F}},
      {"bools",
       [](BytePacket& p) {
         p.Write(true);
         p.Write(false);
       },
       {1, 0}},
      {"vector",
       [](BytePacket& p) {
         p.Write(engine::Vector3{1.0F, 0.0F, -2.0F});
       },
       {0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0}},
      {"write before 9",
       [](BytePacket& p) {
         p.Write(std::int32_t{122});
         p.Write(std::int32_t{7});
         p.WriteBefore(std::int32_t{9});
       },
       {9, 0, 0, 0, 0x7A, 0, 0, 0, 7, 0, 0, 0}},
      {"write before bytes",
       [](BytePacket& p) {
         p.Write(Bytes{3});
         p.WriteBefore(Bytes{1, 2});
       },
       {1, 2, 3}},
      {"clear with data on empty",
       [](BytePacket& p) {
         p.Clear(Bytes{5, 6});
       },
       {5, 6}},
      {"bad utf8 appends nothing", [](BytePacket& p) { p.Write(std::string("\xC3(")); }, {}},
      {"null text appends nothing",
       [](BytePacket& p) { p.Write(static_cast<const char*>(nullptr)); },
       {}},
  };
  for (const WriteCase& c : cases) {
    BytePacket packet;
    c.write(packet);
    EXPECT_EQ(packet.bytes, c.expected) << c.name;
    EXPECT_EQ(packet.position, 0) << c.name;
  }
}

TEST(BytePacketTest, FailedStringWriteLogsItsText) {
  engine::LogCapture log;
  BytePacket packet;
  // 0xFF cannot occur in UTF-8, so the conversion fails; the caller gets no exception and the log
  // is the sign of it.
  packet.Write(std::string("\xFF"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::kError,
                           "<color #faa>BytePacket Error (Write string)</color>\nWas not possible "
                           "to convert value to increment in packet."));
}

TEST(BytePacketTest, StringRoundTripsAndMovesByByteCount) {
  BytePacket packet;
  packet.Write("");
  packet.Write(std::string("\xC3\xA7\xC3\xA3o"));
  EXPECT_EQ(packet.ReadString(), "");
  EXPECT_EQ(packet.position, 4);
  EXPECT_EQ(packet.ReadString(), "\xC3\xA7\xC3\xA3o");
  // The second string takes 4 length bytes and 5 text bytes, so 4 + 9 = 13; stepping by its three
  // characters would stop at 11, inside the text.
  EXPECT_EQ(packet.position, 13);
}

TEST(BytePacketTest, BoolReadSkipsFourBytes) {
  BytePacket packet;
  packet.Write(true);
  // The buffer becomes 01, 44 33 22 11, 00 00 00 00. The bool took one byte on writing but reading
  // steps over four, so the next read starts at the 11; the last integer supplies the other bytes
  // it needs.
  packet.Write(std::int32_t{0x11223344});
  packet.Write(std::int32_t{0});
  ASSERT_EQ(packet.bytes.size(), 9U);
  EXPECT_TRUE(packet.ReadBool());
  EXPECT_EQ(packet.position, 4);
  // Bytes 4..7 are the integer's last byte and three zeros.
  EXPECT_EQ(packet.ReadInt(), 0x11);

  BytePacket two;
  // One byte is enough for ReadBool although the cursor moves by four; an empty packet throws
  // instead, as the failure table shows.
  two.Write(Bytes{2});
  EXPECT_FALSE(two.ReadBool()) << "only 1 is true";
}

TEST(BytePacketTest, QuaternionIsClampedAndColourIsNot) {
  BytePacket packet;
  // The same four values are written twice, so both readers get equal input: the quaternion limits
  // 2 to 1 and -3 to -1, the colour returns them as they are.
  for (const float f : {2.0F, -3.0F, 0.5F, 1.0F, 2.0F, -3.0F, 0.5F, 1.0F})
    packet.Write(f);
  const engine::Quaternion q = packet.ReadQuaternion();
  EXPECT_EQ(q.x, 1.0F);
  EXPECT_EQ(q.y, -1.0F);
  EXPECT_EQ(q.z, 0.5F);
  EXPECT_EQ(q.w, 1.0F);
  const engine::Color c = packet.ReadColor();
  EXPECT_EQ(c.r, 2.0F);
  EXPECT_EQ(c.g, -3.0F);
  EXPECT_EQ(packet.position, 32);
}

struct ReadFailure {
  const char* name;
  Bytes content;
  std::int32_t start;
  std::function<void(BytePacket&)> read;
  std::int32_t cursorAfter;
};

// A failed read still moves the cursor by the requested size. A string moves it by 4 and then by
// its length, so the truncated one ends at 4 + 10 = 14. A length of 0x7FFFFFFF on top of the 4
// would overflow, so the cursor stops at the int32 maximum.
TEST(BytePacketTest, FailedReadsThrowAfterMovingTheCursor) {
  const std::vector<ReadFailure> cases = {
      {"short int", {1, 2, 3}, 0, [](BytePacket& p) { p.ReadInt(); }, 4},
      {"float at end", {1, 2, 3, 4}, 4, [](BytePacket& p) { p.ReadFloat(); }, 8},
      {"byte past end", {}, 0, [](BytePacket& p) { p.ReadByte(); }, 1},
      {"bool past end", {}, 0, [](BytePacket& p) { p.ReadBool(); }, 4},
      {"vector short", Bytes(11, 0), 0, [](BytePacket& p) { p.ReadVector3(); }, 12},
      {"quaternion short", Bytes(15, 0), 0, [](BytePacket& p) { p.ReadQuaternion(); }, 16},
      {"string longer than data", {10, 0, 0, 0, 'a'}, 0, [](BytePacket& p) { p.ReadString(); }, 14},
      // A negative length must not step the cursor backwards.
      {"negative string length",
       {0xFC, 0xFF, 0xFF, 0xFF, 'a'},
       0,
       [](BytePacket& p) { p.ReadString(); },
       4},
      {"huge string length",
       {0xFF, 0xFF, 0xFF, 0x7F},
       0,
       [](BytePacket& p) { p.ReadString(); },
       std::numeric_limits<std::int32_t>::max()},
      {"bad utf8", {2, 0, 0, 0, 0xC3, '('}, 0, [](BytePacket& p) { p.ReadString(); }, 6},
      {"negative cursor", {1, 2, 3, 4}, -4, [](BytePacket& p) { p.ReadInt(); }, 0},
  };
  for (const ReadFailure& c : cases) {
    BytePacket packet(c.content, false);
    packet.position = c.start;
    EXPECT_THROW(c.read(packet), BytePacketError) << c.name;
    EXPECT_EQ(packet.position, c.cursorAfter) << c.name;
  }
}

TEST(BytePacketTest, JumpPastTheEndSucceedsAndTheNextReadFails) {
  BytePacket packet(Bytes{1, 0, 0, 0}, false);
  packet.Jump(8);
  EXPECT_EQ(packet.position, 8);
  EXPECT_THROW(packet.ReadByte(), BytePacketError);
  // The cursor is already past 0 here, so adding the int32 maximum would overflow without the
  // limit.
  packet.Jump(std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(packet.position, std::numeric_limits<std::int32_t>::max()) << "saturates";
  EXPECT_THROW(packet.ReadInt(), BytePacketError);
}

TEST(BytePacketTest, ConstructionReadsTheType) {
  const BytePacket received(Bytes{9, 0, 0, 0, 0x66, 0, 0, 0}, true);
  EXPECT_EQ(received.type, EnginePacketType::ENQUEUED);
  EXPECT_EQ(received.position, 4);
  EXPECT_THROW(BytePacket(Bytes{4, 0}, true), BytePacketError);
  EXPECT_EQ(EnginePacketTypeName(EnginePacketType::MESSAGE), "MESSAGE");
  EXPECT_EQ(EnginePacketTypeName(static_cast<EnginePacketType>(7)), "7");
}

TEST(BytePacketTest, DebugTexts) {
  BytePacket packet(Bytes{1, 2, 3}, false);
  EXPECT_EQ(packet.comma(2), ";");
  EXPECT_EQ(packet.comma(0), ",");
  packet.position = 1;
  EXPECT_EQ(packet.ToString(), "1, [2], 3; ");
  EXPECT_EQ(BytePacket().ToString(), "");
  EXPECT_EQ(BinaryUtils::BytesToString(Bytes{1, 2, 3}), "1 2 3 ");

  // Building the event consumes 94 as its index, which puts the cursor, and so the brackets, on
  // the 7 at position 4.
  const BinaryIOEvent event(Bytes{94, 0, 0, 0, 7});
  EXPECT_EQ(event.index, 94);
  EXPECT_EQ(event.ToString(), "[WebsokcetEvent: position=4, index=94, data=94, 0, 0, 0, [7]; ]");
}

struct Pose {
  float speed = 0.0F;
  std::string name;
  static constexpr auto Fields() {
    return std::tuple{engine::Field("speed", &Pose::speed), engine::Field("name", &Pose::name)};
  }
};

TEST(BytePacketTest, ObjectsTravelAsJsonStrings) {
  BytePacket packet;
  packet.Write(Pose{2.5F, "a"});
  const Pose read = packet.ReadClass<Pose>();
  EXPECT_EQ(read.speed, 2.5F);
  EXPECT_EQ(read.name, "a");
  // ReadClass has moved packet's cursor past the string, so the raw text is read through a copy
  // that starts at 0.
  BytePacket copy(packet.bytes, false);
  EXPECT_EQ(copy.ReadString(), R"({"speed":2.5,"name":"a"})");

  BytePacket bad;
  bad.Write("not json");
  EXPECT_THROW(bad.ReadClass<Pose>(), BytePacketError);

  const Pose pose{1.0F, "b"};
  const auto raw = BinaryUtils::ToByteArray(&pose);
  ASSERT_TRUE(raw.has_value());
  EXPECT_EQ(BinaryUtils::FromByteArray<Pose>(*raw).name, "b");
  EXPECT_FALSE(BinaryUtils::ToByteArray<Pose>(nullptr).has_value());
}

TEST(ByteDecoderTest, DecodesBinaryEventsAndReportsFailures) {
  // The first integer is the engine type; for 4 a second one follows as the socket type, leaving
  // the cursor at 8, on the payload. Type 3 is complete on its own and yields no packet.
  const SocketIOPacket event = ByteDecoder::Decode(Bytes{4, 0, 0, 0, 5, 0, 0, 0, 1});
  EXPECT_EQ(event.engineType, 4);
  EXPECT_EQ(event.socketType, 5);
  ASSERT_NE(event.bytes, nullptr);
  EXPECT_EQ(event.bytes->position, 8);

  const SocketIOPacket pong = ByteDecoder::Decode(Bytes{3, 0, 0, 0});
  EXPECT_EQ(pong.engineType, 3);
  EXPECT_EQ(pong.bytes, nullptr);

  try {
    // One byte is left where the second integer needs four. The error text lists the whole
    // message, each byte followed by a space.
    ByteDecoder::Decode(Bytes{4, 0, 0, 0, 5});
    FAIL() << "short message decoded";
  } catch (const SocketIOError& error) {
    EXPECT_STREQ(error.what(), "Packet decoding failed: 4 0 0 0 5 ");
  }
}

}  // namespace
}  // namespace game
