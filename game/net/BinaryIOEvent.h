#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "game/net/BytePacket.h"

namespace game {

// A received handler message: its handler code and the packet, cursor on the first payload
// field.
class BinaryIOEvent {
 public:
  std::int32_t index = 0;
  std::shared_ptr<BytePacket> data;  // null for an event made from a code alone

  explicit BinaryIOEvent(std::int32_t code) : index(code) {}
  BinaryIOEvent(std::int32_t code, std::shared_ptr<BytePacket> packet)
      : index(code), data(std::move(packet)) {}
  // Wraps the raw bytes (type not read) and reads the first int32 as `index`; throws
  // BytePacketError when there are fewer than four bytes.
  explicit BinaryIOEvent(std::span<const std::uint8_t> raw);

  std::string ToString() const;
};

}  // namespace game
