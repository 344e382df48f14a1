/*
 * Pairs a handler code with its packet; reading the code from raw bytes leaves the cursor at 4,
 * and a null packet prints as position 0 without data.
 */
#include "game/net/BinaryIOEvent.h"

namespace game {

BinaryIOEvent::BinaryIOEvent(std::span<const std::uint8_t> raw)
    : data(std::make_shared<BytePacket>(raw, false)) {
  index = data->ReadInt();
}

std::string BinaryIOEvent::ToString() const {
  const std::string packetText = data ? data->ToString() : std::string();
  const std::int32_t position = data ? data->position : 0;
  return "[WebsokcetEvent: position=" + std::to_string(position) +
         ", index=" + std::to_string(index) + ", data=" + packetText + "]";
}

}  // namespace game
