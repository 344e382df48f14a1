#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

// The format and length of a RIFF/WAVE file with PCM or float samples, read from its header.
struct WavFile {
  int channels = 0;
  int frequency = 0;  // samples per second
  int bitsPerSample = 0;
  bool isFloat = false;        // IEEE float samples rather than integer PCM
  std::int64_t frames = 0;     // samples per channel
  bool truncated = false;      // the data chunk claims more bytes than the file holds
  std::size_t dataOffset = 0;  // byte where the samples start
  int blockAlign = 0;          // bytes per sample frame

  float length() const { return static_cast<float>(static_cast<double>(frames) / frequency); }

  // Throws AudioFormatError for anything but a well-formed PCM or float WAVE file.
  static WavFile Parse(std::span<const std::uint8_t> bytes);
};

}  // namespace engine
