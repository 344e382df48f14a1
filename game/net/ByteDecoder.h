#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>

#include "game/net/BytePacket.h"

namespace game {

// A received message that could not be decoded as a socket packet.
class SocketIOError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A received message read as a socket packet: engine type, then (for MESSAGE) the socket
// packet type, and for a binary event (5) the packet itself, cursor after both integers.
struct SocketIOPacket {
  std::int32_t engineType = -1;
  std::int32_t socketType = -1;
  std::shared_ptr<BytePacket> bytes;
};

class ByteDecoder {
 public:
  static constexpr std::int32_t kBinaryEvent = 5;
  // Throws SocketIOError "Packet decoding failed: " and the message's bytes as text.
  static SocketIOPacket Decode(std::span<const std::uint8_t> message);
};

}  // namespace game
