/*
 * Finds the format and sample data of a RIFF/WAVE file held in memory, without converting samples.
 * Parse walks the chunks after the 12-byte header, remembers fmt and data, and skips the rest.
 * Validate runs once both are found, so its checks hold for the fields Parse returns. Unsupported
 * or malformed input throws AudioFormatError, but a data chunk that claims too many bytes is
 * shortened and flagged instead.
 */
#include "engine/audio/WavFile.h"

#include <string>
#include <string_view>

#include "engine/audio/AudioFormatError.h"

namespace engine {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The caller must have checked that four bytes exist at `at`. The tag must be four characters,
// hence the space in "fmt ".
bool Tag(std::span<const std::uint8_t> b, std::size_t at, std::string_view tag) {
  return std::string_view(reinterpret_cast<const char*>(b.data() + at), 4) == tag;
}

struct Format {
  std::uint16_t tag = 0;
  int channels = 0;
  int frequency = 0;
  int blockAlign = 0;
  int bits = 0;
};

Format ReadFormat(std::span<const std::uint8_t> chunk) {
  if (chunk.size() < 16) throw AudioFormatError("WAVE fmt chunk is too short");
  Format f;
  f.tag = U16(chunk, 0);
  f.channels = U16(chunk, 2);
  // Clearing the top bit keeps the int from going negative; a rate of 0x80000000 becomes 0, which
  // Validate rejects.
  f.frequency = static_cast<int>(U32(chunk, 4) & 0x7FFFFFFFU);
  f.blockAlign = U16(chunk, 12);
  f.bits = U16(chunk, 14);
  if (f.tag == kFormatExtensible) {
    if (chunk.size() < 40) throw AudioFormatError("WAVE extensible fmt chunk is too short");
    f.tag = U16(chunk, 24);  // first bytes of the sub-format GUID
  }
  return f;
}

void Validate(const Format& f) {
  if (f.tag != kFormatPcm && f.tag != kFormatFloat) {
    throw AudioFormatError("WAVE sample format " + std::to_string(f.tag) + " is not supported");
  }
  if (f.channels <= 0 || f.frequency <= 0) {
    throw AudioFormatError("WAVE file has no channels or no sample rate");
  }
  const bool pcmBits = f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32;
  const bool floatBits = f.bits == 32 || f.bits == 64;
  if (f.tag == kFormatPcm ? !pcmBits : !floatBits) {
    throw AudioFormatError("WAVE file has " + std::to_string(f.bits) + " bits per sample");
  }
  // Stereo 16-bit must give 2 × 16 / 8 = 4. This also rules out a zero blockAlign, by which Parse
  // divides.
  if (f.blockAlign != f.channels * f.bits / 8) {
    throw AudioFormatError("WAVE block size does not match its channels and sample size");
  }
}

}  // namespace

WavFile WavFile::Parse(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12 || !Tag(bytes, 0, "RIFF") || !Tag(bytes, 8, "WAVE")) {
    throw AudioFormatError("not a RIFF/WAVE file");
  }
  bool haveFormat = false;
  bool haveData = false;
  Format format;
  std::uint64_t dataBytes = 0;
  std::size_t dataOffset = 0;
  bool truncated = false;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::uint64_t size = U32(bytes, at + 4);
    const std::size_t body = at + 8;
    // Cannot wrap below zero, since the loop condition ensures the chunk header fits.
    const std::uint64_t available = bytes.size() - body;
    if (Tag(bytes, at, "data")) {
      haveData = true;
      dataOffset = body;
      // Cut-off downloads and some writers leave a data size past the end: play what is there.
      truncated = size > available;
      dataBytes = truncated ? available : size;
      // Nothing can follow data that reaches the end, so fmt must already have been seen or the
      // check below throws.
      if (truncated) break;
    } else if (size > available) {
      throw AudioFormatError("WAVE chunk runs past the end of the file");
    } else if (Tag(bytes, at, "fmt ")) {
      format = ReadFormat(bytes.subspan(body, static_cast<std::size_t>(size)));
      haveFormat = true;
    }
    // Chunks are padded to an even length and the size leaves the pad out: a 5-byte body at 20
    // puts the next chunk at 26.
    at = body + static_cast<std::size_t>(size) + (size & 1U);
  }
  if (!haveFormat) throw AudioFormatError("WAVE file has no fmt chunk");
  if (!haveData) throw AudioFormatError("WAVE file has no data chunk");
  Validate(format);

  WavFile wav;
  wav.channels = format.channels;
  wav.frequency = format.frequency;
  wav.bitsPerSample = format.bits;
  wav.isFloat = format.tag == kFormatFloat;
  // Rounds down, dropping a partial last frame: 10 bytes at blockAlign 4 give 2 frames.
  wav.frames = static_cast<std::int64_t>(dataBytes / static_cast<std::uint64_t>(format.blockAlign));
  wav.truncated = truncated;
  wav.dataOffset = dataOffset;
  wav.blockAlign = format.blockAlign;
  return wav;
}

}  // namespace engine
