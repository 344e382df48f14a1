#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Record.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "game/net/EnginePacketType.h"

namespace game {

// A read past the end, a negative string length or bad UTF-8 in a received packet.
class BytePacketError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The little-endian byte buffer of the room protocol: values appended at the end, read back in
// order from a cursor. Nothing in the bytes describes the fields; sender and reader agree.
//
// Writers never throw: a failure is logged and the packet keeps what was appended before it.
// Readers always move the cursor by the width of what they read, then throw BytePacketError
// when the read could not be made; a hostile packet can never read outside `bytes`.
class BytePacket {
 public:
  EnginePacketType type = EnginePacketType::UNKNOWN;
  std::vector<std::uint8_t> bytes;
  std::int32_t position = 0;

  BytePacket() = default;
  // A copy of `binary`; with `getType` the first int32 is read into `type` (cursor then at 4,
  // and a BytePacketError when there are fewer than four bytes).
  BytePacket(std::span<const std::uint8_t> binary, bool getType);
  explicit BytePacket(EnginePacketType packetType);

  std::vector<std::uint8_t> bytesArray() const { return bytes; }

  void Write(std::span<const std::uint8_t> value);
  void Write(const std::vector<std::uint8_t>& value) {
    Write(std::span<const std::uint8_t>(value));
  }
  void Write(std::int32_t value);
  void Write(float value);
  void Write(engine::Vector3 value);
  void Write(engine::Quaternion value);
  void Write(engine::Color value);
  void Write(bool value);
  // The UTF-8 byte count as int32, then the bytes. Text that is not valid UTF-8, and a null
  // pointer, append nothing (logged).
  void Write(std::string_view value);
  void Write(const std::string& value) { Write(std::string_view(value)); }
  void Write(const char* value);
  // A record's JSON text, as a string.
  template <class T>
  requires(
      std::is_class_v<T> && !std::is_convertible_v<const T&, std::string_view> &&
      !std::is_convertible_v<const T&, std::span<const std::uint8_t>>) void Write(const T& value) {
    try {
      AppendString(engine::ToJsonText(value));
    } catch (const std::exception&) {
      LogWriteError("actions");
    }
  }

  // Insert at the front; the cursor stays where it is.
  void WriteBefore(std::span<const std::uint8_t> value);
  void WriteBefore(std::int32_t value);

  std::int32_t ReadInt();
  float ReadFloat();
  std::uint8_t ReadByte();
  // Tests one byte (true only when it is 1) but moves the cursor by 4.
  bool ReadBool();
  std::string ReadString();
  engine::Vector3 ReadVector3();
  // Each component clamped to -1..1.
  engine::Quaternion ReadQuaternion();
  engine::Color ReadColor();
  template <class T>
  T ReadClass() {
    const std::string text = ReadString();
    try {
      return engine::FromJsonText<T>(text);
    } catch (const std::exception& error) {
      throw BytePacketError(std::string("BytePacket: bad object text: ") + error.what());
    }
  }

  // Moves the cursor by `count` without reading or checking (the next read checks).
  void Jump(std::int32_t count);
  void Clear();
  void Clear(std::span<const std::uint8_t> data);

  // ";" for the last byte of the content, "," otherwise.
  std::string comma(std::int32_t index) const;
  // Every byte in decimal with its comma, the byte at the cursor in square brackets.
  std::string ToString() const;

 private:
  // Moves the cursor by `width` (saturating) and returns the offset the read starts at; throws
  // when fewer than `need` bytes are there.
  std::size_t Take(std::int64_t width, std::int64_t need);
  void AppendString(std::string_view utf8);
  static void LogWriteError(std::string_view what);
};

}  // namespace game
