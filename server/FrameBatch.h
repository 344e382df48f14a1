#pragma once

#include <boost/asio/buffer.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/RoomHub.h"

namespace server {

// One gathered write of server-to-client WebSocket frames (unmasked). Headers and small
// payloads are copied into one block, so a batch of game messages is one buffer and one
// syscall; a larger payload is written from its shared buffer, which the batch keeps alive.
class FrameBatch {
 public:
  // Below this a payload is cheaper to copy than to give a buffer of its own.
  static constexpr std::size_t kCopyBelowBytes = 512;

  void Clear();
  // Bytes that are already whole frames (the WebSocket layer's own, a ping).
  void AddFramed(std::string_view frames);
  // One binary message.
  void AddBinary(const Message& message);

  bool empty() const { return bytes_ == 0; }
  std::size_t messages() const { return messages_; }  // binary messages added
  std::size_t bytes() const { return bytes_; }        // on the wire
  // What to write; valid until the batch changes.
  const std::vector<boost::asio::const_buffer>& Buffers();

  // The header of a final frame with `opcode` and a payload of `size` bytes.
  static void AppendHeader(std::string& out, std::uint8_t opcode, std::size_t size);

 private:
  // A stretch of the batch: block_[offset, offset + size) or all of a held payload.
  struct Piece {
    const std::vector<std::uint8_t>* payload = nullptr;
    std::size_t offset = 0;
    std::size_t size = 0;
  };
  void NoteBlock(std::size_t from);

  std::string block_;
  std::vector<Piece> pieces_;
  std::vector<Message> held_;  // payloads written from where they are
  std::vector<boost::asio::const_buffer> buffers_;
  std::size_t messages_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace server
