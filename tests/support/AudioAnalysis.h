/*
 * Reads a WAV file into mono samples and measures them, so that tests can check loudness and pitch
 * in numbers. ReadWav16() fills a WavMono, and its samples and frequency are then passed to Rms()
 * or DominantFrequency() with a window given as start and count in samples. Windows that reach
 * past the end are cut there instead of failing.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

namespace testing_support {

// A 16-bit stereo WAV file as the --audio-out mix writes it, channels summed to mono.
struct WavMono {
  int frequency = 0;
  int channels = 0;
  // Copied from the header for the caller to check; decoding takes 16 bits whatever it says.
  int bits = 0;
  std::vector<float> samples;  // (left + right) / 2, -1..1
};

inline WavMono ReadWav16(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
  WavMono out;
  // The offsets below assume the plain 44-byte header with the sample data right behind it. A
  // shorter or different file gives an empty result with frequency 0.
  if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0) return out;
  // Little-endian: the bytes 44 AC (hex) give 0xAC44 = 44100.
  auto u16 = [&b](std::size_t at) { return b[at] | (b[at + 1] << 8); };
  out.channels = u16(22);
  out.frequency = u16(24) | (u16(26) << 16);
  out.bits = u16(34);
  if (out.channels <= 0) return out;
  const auto channels = static_cast<std::size_t>(out.channels);
  const std::size_t bytes = static_cast<std::size_t>(u16(40) | (u16(42) << 16));
  // Takes the smaller of the announced and the actual size, so a truncated file is not read past
  // its end. An incomplete last frame is dropped: 10 bytes of stereo make 10 / 4 = 2 frames.
  const std::size_t frames = std::min(bytes, b.size() - 44) / (2 * channels);
  for (std::size_t f = 0; f < frames; ++f) {
    float sum = 0.0F;
    for (int c = 0; c < out.channels; ++c) {
      const std::size_t at = 44 + (f * channels + static_cast<std::size_t>(c)) * 2;
      // The cast restores the sign, so 0x8000 becomes -32768 and then -1.0.
      sum += static_cast<float>(static_cast<std::int16_t>(u16(at))) / 32768.0F;
    }
    out.samples.push_back(sum / static_cast<float>(out.channels));
  }
  return out;
}

inline double Rms(const std::vector<float>& s, std::size_t from, std::size_t count) {
  double sum = 0.0;
  for (std::size_t i = from; i < from + count && i < s.size(); ++i)
    sum += static_cast<double>(s[i]) * s[i];
  // Divides by the full `count` even when the samples run out, so the missing part counts as
  // silence: two samples of 1.0 with a count of 4 give sqrt(2 / 4), about 0.71.
  return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

// The frequency between `lowHz` and `highHz` (steps of `stepHz`) with the most energy in the
// window, by a plain DFT with a Hann window.
inline double DominantFrequency(const std::vector<float>& s, std::size_t from, std::size_t count,
                                int rate, double lowHz, double highHz, double stepHz = 1.0) {
  double best = 0.0;
  // Below any real power, so the first frequency tried is taken even in silence, where the result
  // is `lowHz`. On a tie the lower frequency stays.
  double bestPower = -1.0;
  for (double f = lowHz; f <= highHz; f += stepHz) {
    double re = 0.0;
    double im = 0.0;
    const double w = 2.0 * std::numbers::pi * f / rate;
    for (std::size_t i = 0; i < count && from + i < s.size(); ++i) {
      // Fades the window to zero at both ends, which keeps a tone that does not fit it exactly
      // from spreading over other frequencies. `count` must be at least 2 because of the division.
      const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (count - 1));
      const double v = s[from + i] * hann;
      re += v * std::cos(w * static_cast<double>(i));
      im += v * std::sin(w * static_cast<double>(i));
    }
    const double power = re * re + im * im;
    if (power > bestPower) {
      bestPower = power;
      best = f;
    }
  }
  return best;
}

}  // namespace testing_support
