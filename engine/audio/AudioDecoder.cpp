/*
 * Turns an audio clip of any source into interleaved floats. DecodeClip picks the path: file clips
 * are read whole from disk and decoded, generated clips give a copy of their samples, silent ones
 * give none. WavFile locates the WAVE samples, which are converted one by one; Vorbis goes through
 * stb_vorbis as 16-bit values. Format errors on either path end in DecodeClip, which logs them and
 * returns no samples.
 */
#include "engine/audio/AudioDecoder.h"

#include <fmt/format.h>
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFormatError.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// A file that will not open yields an empty vector, not an error; WavFile::Parse then rejects it
// for lacking a 12-byte header.
std::vector<std::uint8_t> ReadBytes(const AudioClip& clip) {
  std::ifstream in(clip.path(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads bitsPerSample / 8 bytes at p and scales integers by half their range, so the lowest value
// is exactly -1. 8-bit WAVE is unsigned with silence at 128: 0 gives -1 and 255 gives about 0.992.
float Sample(const std::uint8_t* p, const WavFile& wav) {
  switch (wav.bitsPerSample) {
    case 8:
      return (static_cast<float>(p[0]) - 128.0F) / 128.0F;
    case 16:
      return static_cast<float>(static_cast<std::int16_t>(p[0] | (p[1] << 8))) / 32768.0F;
    case 24: {
      std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
      // Sign-extends 24 bits to 32: 0x800000 becomes -8388608, which scales to -1.
      if ((v & 0x800000) != 0) v -= 0x1000000;
      return static_cast<float>(v) / 8388608.0F;
    }
    case 32:
      if (wav.isFloat) {
        float f = 0.0F;
        std::memcpy(&f, p, sizeof f);
        return f;
      } else {
        std::int32_t v = 0;
        std::memcpy(&v, p, sizeof v);
        return static_cast<float>(static_cast<double>(v) / 2147483648.0);
      }
    case 64: {
      double d = 0.0;
      std::memcpy(&d, p, sizeof d);
      return static_cast<float>(d);
    }
    default:
      return 0.0F;
  }
}

DecodedAudio DecodeWav(const AudioClip& clip) {
  const std::vector<std::uint8_t> bytes = ReadBytes(clip);
  const WavFile wav = WavFile::Parse(bytes);
  DecodedAudio out{wav.channels, wav.frequency, {}};
  const int width = wav.bitsPerSample / 8;
  out.samples.reserve(static_cast<std::size_t>(wav.frames * wav.channels));
  for (std::int64_t f = 0; f < wav.frames; ++f) {
    // Parse limits frames to the bytes present and checks that blockAlign is channels × width, so
    // each read stays inside bytes.
    const std::uint8_t* frame =
        bytes.data() + wav.dataOffset + static_cast<std::size_t>(f * wav.blockAlign);
    for (int c = 0; c < wav.channels; ++c)
      out.samples.push_back(Sample(frame + static_cast<std::size_t>(c) * width, wav));
  }
  return out;
}

DecodedAudio DecodeOgg(const AudioClip& clip) {
  const std::vector<std::uint8_t> bytes = ReadBytes(clip);
  int channels = 0;
  int rate = 0;
  short* pcm = nullptr;
  // Returns frames per channel, negative on failure; pcm holds frames × channels values.
  const int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()),
                                              &channels, &rate, &pcm);
  if (frames < 0 || pcm == nullptr) throw AudioFormatError("the Vorbis stream cannot be decoded");
  DecodedAudio out{channels, rate, {}};
  out.samples.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < out.samples.size(); ++i)
    out.samples[i] = static_cast<float>(pcm[i]) / 32768.0F;
  // stb_vorbis allocates with malloc.
  std::free(pcm);  // NOLINT(cppcoreguidelines-owning-memory,cppcoreguidelines-no-malloc)
  return out;
}

}  // namespace

DecodedAudio DecodeClip(const AudioClip& clip) {
  try {
    switch (clip.source()) {
      case AudioClipSource::kSilent:
        return DecodedAudio{clip.channels(), clip.frequency(), {}};
      case AudioClipSource::kWav:
        return DecodeWav(clip);
      case AudioClipSource::kOggVorbis:
        return DecodeOgg(clip);
      case AudioClipSource::kGenerated:
        return DecodedAudio{clip.channels(), clip.frequency(), clip.data()};
    }
  } catch (const AudioFormatError& error) {
    Log::Warning(
        fmt::format("Audio clip \"{}\" cannot be played: {}", clip.path().string(), error.what()));
  }
  // Reached after a logged failure; the clip's own channel count and rate are kept.
  return DecodedAudio{clip.channels(), clip.frequency(), {}};
}

}  // namespace engine
