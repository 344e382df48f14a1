/*
 * Serializes values into a growing byte vector and reads them back through one shared cursor.
 * Writers append through AppendLe32 or AppendString and turn exceptions into log lines; fixed-size
 * readers go through Take, which moves the cursor and checks the range before a byte is touched.
 * ReadString combines both steps, a length and then that many bytes. Fields carry no tags, so
 * reads must follow the order of the writes.
 */
#include "game/net/BytePacket.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "engine/core/Log.h"

namespace game {

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    std::uint32_t code = 0;
    if (c < 0x80U) {
      ++i;
      continue;
    }
    // C0 and C1 could only start overlong forms, and F5 and above would exceed U+10FFFF.
    if (c >= 0xC2U && c <= 0xDFU) {
      extra = 1;
      code = c & 0x1FU;
    } else if (c >= 0xE0U && c <= 0xEFU) {
      extra = 2;
      code = c & 0x0FU;
    } else if (c >= 0xF0U && c <= 0xF4U) {
      extra = 3;
      code = c & 0x07U;
    } else {
      return false;
    }
    // n - i counts the lead byte too, so a sequence cut off by the end of the text fails before
    // text[i + k] is read.
    if (n - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0U) != 0x80U) return false;
      // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      code = (code << 6U) | (cc & 0x3FU);
    }
    // A value that would have fitted a shorter form is overlong. Two-byte forms need no such test
    // because C2 already starts at 0x80.
    if ((extra == 2 && code < 0x800U) || (extra == 3 && code < 0x10000U) || code > 0x10FFFFU ||
        (code >= 0xD800U && code <= 0xDFFFU)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

// Lowest byte first: 258 is appended as 2, 1, 0, 0.
void AppendLe32(std::vector<std::uint8_t>& out, std::uint32_t bits) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>((bits >> static_cast<unsigned>(shift)) & 0xFFU));
  }
}

// Assembling by shifts gives the same value on any host byte order and needs no alignment of p.
// The caller must have checked that four bytes exist.
std::uint32_t LoadLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8U) |
         (static_cast<std::uint32_t>(p[2]) << 16U) | (static_cast<std::uint32_t>(p[3]) << 24U);
}

}  // namespace

BytePacket::BytePacket(std::span<const std::uint8_t> binary, bool getType)
    : bytes(binary.begin(), binary.end()) {
  if (getType) type = static_cast<EnginePacketType>(ReadInt());
}

BytePacket::BytePacket(EnginePacketType packetType) : type(packetType) {}

void BytePacket::LogWriteError(std::string_view what) {
  engine::Log::Error("<color #faa>BytePacket Error (Write " + std::string(what) +
                     ")</color>\nWas not possible to convert value to increment in packet.");
}

void BytePacket::Write(std::span<const std::uint8_t> value) {
  try {
    bytes.insert(bytes.end(), value.begin(), value.end());
  } catch (const std::exception&) {
    LogWriteError("bytes");
  }
}

void BytePacket::Write(std::int32_t value) {
  try {
    AppendLe32(bytes, static_cast<std::uint32_t>(value));
  } catch (const std::exception&) {
    LogWriteError("int");
  }
}

void BytePacket::Write(float value) {
  try {
    // The bit pattern is stored, so the value comes back exactly, without rounding.
    AppendLe32(bytes, std::bit_cast<std::uint32_t>(value));
  } catch (const std::exception&) {
    LogWriteError("float");
  }
}

void BytePacket::Write(engine::Vector3 value) {
  try {
    for (const float f : {value.x, value.y, value.z})
      AppendLe32(bytes, std::bit_cast<std::uint32_t>(f));
  } catch (const std::exception&) {
    LogWriteError("vector3");
  }
}

void BytePacket::Write(engine::Quaternion value) {
  try {
    for (const float f : {value.x, value.y, value.z, value.w}) {
      AppendLe32(bytes, std::bit_cast<std::uint32_t>(f));
    }
  } catch (const std::exception&) {
    LogWriteError("quaternion");
  }
}

void BytePacket::Write(engine::Color value) {
  try {
    for (const float f : {value.r, value.g, value.b, value.a}) {
      AppendLe32(bytes, std::bit_cast<std::uint32_t>(f));
    }
  } catch (const std::exception&) {
    LogWriteError("color");
  }
}

void BytePacket::Write(bool value) {
  try {
    bytes.push_back(value ? 1 : 0);
  } catch (const std::exception&) {
    LogWriteError("bool");
  }
}

// Unlike the Write overloads this throws, so that each caller can log under its own label.
void BytePacket::AppendString(std::string_view utf8) {
  if (utf8.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) ||
      !IsValidUtf8(utf8)) {
    throw BytePacketError("BytePacket: text is not UTF-8 or too long");
  }
  std::vector<std::uint8_t> out;
  out.reserve(4 + utf8.size());
  AppendLe32(out, static_cast<std::uint32_t>(utf8.size()));
  out.insert(out.end(), utf8.begin(), utf8.end());
  // Built aside so a failure appends nothing at all.
  bytes.insert(bytes.end(), out.begin(), out.end());
}

void BytePacket::Write(std::string_view value) {
  try {
    AppendString(value);
  } catch (const std::exception&) {
    LogWriteError("string");
  }
}

void BytePacket::Write(const char* value) {
  // Building a string_view from null would read through the pointer.
  if (value == nullptr) {
    LogWriteError("string");
    return;
  }
  Write(std::string_view(value));
}

void BytePacket::WriteBefore(std::span<const std::uint8_t> value) {
  try {
    // The content shifts while the cursor keeps its number, so a cursor in use then points at
    // earlier content.
    bytes.insert(bytes.begin(), value.begin(), value.end());
  } catch (const std::exception&) {
    LogWriteError("bytes");
  }
}

void BytePacket::WriteBefore(std::int32_t value) {
  try {
    // AppendLe32 can only add at the end, so the four bytes are built aside before going to the
    // front.
    std::vector<std::uint8_t> four;
    AppendLe32(four, static_cast<std::uint32_t>(value));
    bytes.insert(bytes.begin(), four.begin(), four.end());
  } catch (const std::exception&) {
    LogWriteError("bytes");
  }
}

// With 10 bytes and the cursor at 8, a four-byte read moves the cursor to 12 and then throws,
// because 8 > 10 - 4. The sums use 64 bits so they cannot overflow, and testing need > size first
// keeps size - need from going negative. A negative start can come from Jump.
std::size_t BytePacket::Take(std::int64_t width, std::int64_t need) {
  const std::int64_t start = position;
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  position = static_cast<std::int32_t>(std::clamp(start + width, kMin, kMax));
  const auto size = static_cast<std::int64_t>(bytes.size());
  if (start < 0 || need > size || start > size - need) {
    throw BytePacketError("BytePacket: read of " + std::to_string(need) + " bytes at " +
                          std::to_string(start) + " past the end (" + std::to_string(size) +
                          " bytes)");
  }
  return static_cast<std::size_t>(start);
}

std::int32_t BytePacket::ReadInt() {
  const std::size_t at = Take(4, 4);
  return static_cast<std::int32_t>(LoadLe32(bytes.data() + at));
}

float BytePacket::ReadFloat() {
  const std::size_t at = Take(4, 4);
  return std::bit_cast<float>(LoadLe32(bytes.data() + at));
}

std::uint8_t BytePacket::ReadByte() {
  return bytes[Take(1, 1)];
}

bool BytePacket::ReadBool() {
  // Only the tested byte has to exist: a bool at offset 8 of a 9-byte packet reads fine and leaves
  // the cursor at 12.
  return bytes[Take(4, 1)] == 1;
}

std::string BytePacket::ReadString() {
  // "abc" at offset 0 is 3, 0, 0, 0, 97, 98, 99: the length is 3, the text starts at 4 and the
  // cursor ends at 7.
  const std::int32_t length = ReadInt();
  if (length < 0) {
    // The cursor stays just after the length: moving by 4 + length would step it backwards.
    throw BytePacketError("BytePacket: negative string length " + std::to_string(length));
  }
  const std::size_t at = Take(length, length);
  std::string text(reinterpret_cast<const char*>(bytes.data() + at),
                   static_cast<std::size_t>(length));
  // The cursor is already past the text here, so a caller that catches the error can go on with
  // the next field.
  if (!IsValidUtf8(text)) throw BytePacketError("BytePacket: string is not valid UTF-8");
  return text;
}

engine::Vector3 BytePacket::ReadVector3() {
  const std::size_t at = Take(12, 12);
  const std::uint8_t* p = bytes.data() + at;
  return {std::bit_cast<float>(LoadLe32(p)), std::bit_cast<float>(LoadLe32(p + 4)),
          std::bit_cast<float>(LoadLe32(p + 8))};
}

engine::Quaternion BytePacket::ReadQuaternion() {
  const std::size_t at = Take(16, 16);
  const std::uint8_t* p = bytes.data() + at;
  const auto component = [p](std::size_t i) {
    // The fields are stored in x, y, z, w order, four bytes apart, matching Write.
    return std::clamp(std::bit_cast<float>(LoadLe32(p + (std::size_t{4} * i))), -1.0F, 1.0F);
  };
  engine::Quaternion q;
  q.x = component(0);
  q.y = component(1);
  q.z = component(2);
  q.w = component(3);
  return q;
}

// Components are returned as stored, without the clamping that ReadQuaternion does.
engine::Color BytePacket::ReadColor() {
  const std::size_t at = Take(16, 16);
  const std::uint8_t* p = bytes.data() + at;
  engine::Color c;
  c.r = std::bit_cast<float>(LoadLe32(p));
  c.g = std::bit_cast<float>(LoadLe32(p + 4));
  c.b = std::bit_cast<float>(LoadLe32(p + 8));
  c.a = std::bit_cast<float>(LoadLe32(p + 12));
  return c;
}

void BytePacket::Jump(std::int32_t count) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  // Adding in 64 bits and then clamping makes an extreme count stop at the int32 limits instead of
  // overflowing.
  position = static_cast<std::int32_t>(
      std::clamp(static_cast<std::int64_t>(position) + count, kMin, kMax));
}

void BytePacket::Clear() {
  // type is left as it was.
  bytes.clear();
  position = 0;
}

void BytePacket::Clear(std::span<const std::uint8_t> data) {
  // The old content goes first, so data must not be a view of this packet's own bytes.
  Clear();
  Write(data);
}

std::string BytePacket::comma(std::int32_t index) const {
  // Widened so that index + 1 cannot overflow.
  return static_cast<std::int64_t>(index) + 1 == static_cast<std::int64_t>(bytes.size()) ? ";"
                                                                                         : ",";
}

std::string BytePacket::ToString() const {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto index = static_cast<std::int32_t>(i);
    const std::string value = std::to_string(bytes[i]);
    // Bytes 1, 2, 3 with the cursor at 1 give "1, [2], 3; "; a cursor at or past the end marks
    // nothing.
    if (index == position) {
      text += "[" + value + "]" + comma(index) + " ";
    } else {
      text += value + comma(index) + " ";
    }
  }
  return text;
}

}  // namespace game
