// Drives the packet readers with hostile input: the first byte says how many reader steps to
// take, the next bytes pick each step, the rest is the packet. Every step must either read
// inside the content or throw BytePacketError; the sanitizers catch anything else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/net/BinaryIOEvent.h"
#include "game/net/ByteDecoder.h"
#include "game/net/BytePacket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> input(data, size);
  const std::size_t steps = std::min<std::size_t>(input[0] % 32U, size - 1);
  const std::span<const std::uint8_t> ops = input.subspan(1, steps);
  const std::span<const std::uint8_t> content = input.subspan(1 + steps);

  game::BytePacket packet(content, false);
  for (const std::uint8_t op : ops) {
    const std::int32_t before = packet.position;
    try {
      switch (op % 11U) {
        case 0:
          packet.ReadInt();
          break;
        case 1:
          packet.ReadFloat();
          break;
        case 2:
          packet.ReadByte();
          break;
        case 3:
          packet.ReadBool();
          break;
        case 4:
          packet.ReadString();
          break;
        case 5:
          packet.ReadVector3();
          break;
        case 6:
          packet.ReadQuaternion();
          break;
        case 7:
          packet.ReadColor();
          break;
        case 8:
          packet.Jump(static_cast<std::int32_t>(op) - 128);
          break;
        case 9:
          (void)packet.ToString();
          break;
        default:
          packet.position = 0;
          break;
      }
    } catch (const game::BytePacketError&) {
    }
    // Readers only ever move forward.
    if (op % 11U < 8U && packet.position < before) std::abort();
  }
  try {
    (void)game::BinaryIOEvent(content).ToString();
  } catch (const game::BytePacketError&) {
  }
  try {
    (void)game::ByteDecoder::Decode(content);
  } catch (const game::SocketIOError&) {
  }
  return 0;
}
