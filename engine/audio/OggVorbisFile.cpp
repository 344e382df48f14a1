/*
 * Walks the file page by page without decoding audio, taking channels and rate from the first
 * Vorbis identification page and the length from later pages of the same stream. A complete page
 * must pass its checksum before its fields are used; other streams' pages are checked and then
 * skipped. A file that ends inside a page is marked truncated, provided a Vorbis stream was found
 * before the cut.
 */
#include "engine/audio/OggVorbisFile.h"

#include <array>
#include <string>
#include <string_view>

#include "engine/audio/AudioFormatError.h"

namespace engine {
namespace {

constexpr std::size_t kPageHeaderBytes = 27;
constexpr std::size_t kCrcOffset = 22;
constexpr std::uint8_t kBeginningOfStream = 0x02;
constexpr std::int64_t kNoGranule = -1;  // a page on which no packet ends

// Entry i is the checksum remainder of the single byte i, worked out top bit first at compile
// time. For i = 1, seven shifts bring the bit to the top and the eighth turns it into 0x04C11DB7.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t r = i << 24;
    for (int bit = 0; bit < 8; ++bit) {
      r = (r & 0x80000000U) != 0 ? (r << 1) ^ 0x04C11DB7U : r << 1;
    }
    table[i] = r;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// Reads little-endian; the caller must make sure that four bytes exist at `at`. Each byte is
// widened before its shift, so a high top byte cannot overflow a signed int.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Starts with the highest byte, at + 7, because the value is little-endian. Eight 0xFF bytes come
// out as -1, which is kNoGranule.
std::int64_t I64(std::span<const std::uint8_t> b, std::size_t at) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i)
    v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return static_cast<std::int64_t>(v);
}

std::uint32_t PageCrc(std::span<const std::uint8_t> page) {
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < page.size(); ++i) {
    // The stored checksum is computed as if its own four bytes were zero.
    const std::uint8_t byte = (i >= kCrcOffset && i < kCrcOffset + 4) ? 0 : page[i];
    crc = (crc << 8) ^ kCrcTable[((crc >> 24) ^ byte) & 0xFFU];
  }
  return crc;
}

// The 30-byte minimum also covers the fields Parse reads from this packet, the last of which ends
// at byte 15.
bool IsVorbisIdentification(std::span<const std::uint8_t> packet) {
  return packet.size() >= 30 && packet[0] == 1 &&
         std::string_view(reinterpret_cast<const char*>(packet.data() + 1), 6) == "vorbis";
}

}  // namespace

std::uint32_t OggVorbisFile::Crc(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0;
  // Unlike PageCrc, this blanks no bytes, so a page gives its stored checksum here when bytes 22
  // to 25 are zero.
  for (const std::uint8_t byte : bytes)
    crc = (crc << 8) ^ kCrcTable[((crc >> 24) ^ byte) & 0xFFU];
  return crc;
}

OggVorbisFile OggVorbisFile::Parse(std::span<const std::uint8_t> bytes) {
  OggVorbisFile ogg;
  bool haveStream = false;
  std::uint32_t serial = 0;
  std::int64_t lastGranule = 0;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::span<const std::uint8_t> rest = bytes.subspan(at);
    if (rest.size() < kPageHeaderBytes) {
      if (at == 0) throw AudioFormatError("not an Ogg file");
      ogg.truncated = true;
      break;
    }
    if (std::string_view(reinterpret_cast<const char*>(rest.data()), 4) != "OggS") {
      throw AudioFormatError(at == 0 ? "not an Ogg file"
                                     : "Ogg page sync lost at byte " + std::to_string(at));
    }
    const std::size_t segments = rest[26];
    std::size_t bodyBytes = 0;
    // The segment table must be present before it is summed; if it is cut off, bodyBytes stays 0
    // and the test below marks the file truncated. Two segments of 255 and 45 give a 300-byte body
    // and a page of 27 + 2 + 300 = 329 bytes.
    if (rest.size() >= kPageHeaderBytes + segments) {
      for (std::size_t i = 0; i < segments; ++i)
        bodyBytes += rest[kPageHeaderBytes + i];
    }
    const std::size_t pageBytes = kPageHeaderBytes + segments + bodyBytes;
    if (rest.size() < kPageHeaderBytes + segments || rest.size() < pageBytes) {
      ogg.truncated = true;
      break;
    }
    const std::span<const std::uint8_t> page = rest.first(pageBytes);
    if (PageCrc(page) != U32(page, kCrcOffset)) {
      throw AudioFormatError("damaged Ogg page at byte " + std::to_string(at));
    }
    const std::uint32_t pageSerial = U32(page, 14);
    const std::span<const std::uint8_t> body = page.subspan(kPageHeaderBytes + segments);
    // The first match fixes the stream, so a second Vorbis stream in the file does not change the
    // channels or rate.
    if (!haveStream && (page[5] & kBeginningOfStream) != 0 && IsVorbisIdentification(body)) {
      if (U32(body, 7) != 0) throw AudioFormatError("unknown Vorbis version");
      ogg.channels = body[11];
      // Masking the top bit keeps the rate from turning negative in the cast.
      ogg.frequency = static_cast<int>(U32(body, 12) & 0x7FFFFFFFU);
      if (ogg.channels == 0 || ogg.frequency == 0) {
        throw AudioFormatError("Vorbis stream has no channels or no sample rate");
      }
      serial = pageSerial;
      haveStream = true;
    } else if (haveStream && pageSerial == serial) {
      const std::int64_t granule = I64(page, 6);
      // Keeping the largest position means that a page with a lower one cannot shorten the length.
      if (granule != kNoGranule && granule > lastGranule) lastGranule = granule;
    }
    // A page has at least 27 bytes, so the walk moves forward each time and ends.
    at += pageBytes;
  }
  if (!haveStream) throw AudioFormatError("no Vorbis stream in the Ogg file");
  ogg.frames = lastGranule;
  return ogg;
}

}  // namespace engine
