/*
 * Collects WebSocket frames and hands them out as a list of buffers for one write. Adding a frame
 * extends block_ and the list of pieces, and Buffers turns the pieces into addresses in the order
 * they were added. Pieces in block_ are kept as offsets because appending may move its storage.
 */
#include "server/FrameBatch.h"

namespace server {

// Lets go of the held payloads, so buffers handed out earlier must no longer be in use.
void FrameBatch::Clear() {
  block_.clear();
  pieces_.clear();
  held_.clear();
  buffers_.clear();
  messages_ = 0;
  bytes_ = 0;
}

void FrameBatch::AppendHeader(std::string& out, std::uint8_t opcode, std::size_t size) {
  out.push_back(static_cast<char>(0x80 | opcode));
  if (size < 126) {
    out.push_back(static_cast<char>(size));
  } else if (size <= 0xFFFF) {
    // The length follows with its high byte first: 300 is written as 126, 1, 44.
    out.push_back(static_cast<char>(126));
    out.push_back(static_cast<char>(size >> 8));
    out.push_back(static_cast<char>(size & 0xFF));
  } else {
    out.push_back(static_cast<char>(127));
    for (int shift = 56; shift >= 0; shift -= 8)
      out.push_back(static_cast<char>((static_cast<std::uint64_t>(size) >> shift) & 0xFF));
  }
}

void FrameBatch::NoteBlock(std::size_t from) {
  const std::size_t added = block_.size() - from;
  if (added == 0) return;
  bytes_ += added;
  // Adjacent block bytes merge into one piece, so small messages in a row give a single buffer.
  if (!pieces_.empty() && pieces_.back().payload == nullptr) {
    pieces_.back().size += added;
  } else {
    pieces_.push_back({nullptr, from, added});
  }
}

void FrameBatch::AddFramed(std::string_view frames) {
  const std::size_t from = block_.size();
  block_.append(frames);
  NoteBlock(from);
}

void FrameBatch::AddBinary(const Message& message) {
  constexpr std::uint8_t kBinary = 0x2;
  const std::size_t size = message->size();
  const std::size_t from = block_.size();
  AppendHeader(block_, kBinary, size);
  ++messages_;
  if (size < kCopyBelowBytes) {
    block_.append(reinterpret_cast<const char*>(message->data()), size);
    NoteBlock(from);
    return;
  }
  // A 600-byte payload makes a 4-byte header in block_ and a piece of its own; held_ keeps that
  // piece's pointer valid.
  NoteBlock(from);
  held_.push_back(message);
  pieces_.push_back({message.get(), 0, size});
  bytes_ += size;
}

const std::vector<boost::asio::const_buffer>& FrameBatch::Buffers() {
  buffers_.clear();
  for (const Piece& piece : pieces_) {
    const void* const base = piece.payload != nullptr
                                 ? static_cast<const void*>(piece.payload->data())
                                 : static_cast<const void*>(block_.data() + piece.offset);
    buffers_.emplace_back(base, piece.size);
  }
  return buffers_;
}

}  // namespace server
