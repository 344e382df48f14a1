/*
 * Reads the leading integers of a message and turns a failure, such as a truncated integer, into a
 * SocketIOError.
 */
#include "game/net/ByteDecoder.h"

#include "game/net/BinaryUtils.h"

namespace game {

SocketIOPacket ByteDecoder::Decode(std::span<const std::uint8_t> message) {
  try {
    auto packet = std::make_shared<BytePacket>(message, false);
    SocketIOPacket out;
    out.engineType = packet->ReadInt();
    packet->type = static_cast<EnginePacketType>(out.engineType);
    if (out.engineType == static_cast<std::int32_t>(EnginePacketType::MESSAGE)) {
      out.socketType = packet->ReadInt();
      // The packet is handed over with its cursor at 8; for other socket types bytes stays null.
      if (out.socketType == kBinaryEvent) out.bytes = std::move(packet);
    }
    return out;
  } catch (const std::exception&) {
    throw SocketIOError("Packet decoding failed: " + BinaryUtils::BytesToString(message));
  }
}

}  // namespace game
