#pragma once

#include <cstdint>
#include <span>

namespace engine {

// The channels, rate and length of an Ogg Vorbis file, read from its pages: the rate from the
// Vorbis identification header, the length from the last granule position of that stream.
struct OggVorbisFile {
  int channels = 0;
  int frequency = 0;        // samples per second
  std::int64_t frames = 0;  // samples per channel
  bool truncated = false;   // the file ends inside a page; the length counts whole pages

  float length() const { return static_cast<float>(static_cast<double>(frames) / frequency); }

  // Checks every page's capture pattern and CRC; throws AudioFormatError on a file that is not
  // Ogg, carries no Vorbis stream or has a damaged page.
  static OggVorbisFile Parse(std::span<const std::uint8_t> bytes);

  // The Ogg page checksum (CRC-32, polynomial 0x04C11DB7, no reflection, zero start).
  static std::uint32_t Crc(std::span<const std::uint8_t> bytes);
};

}  // namespace engine
