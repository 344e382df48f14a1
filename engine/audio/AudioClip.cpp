/*
 * Builds clips either from a file, where the leading bytes choose the parser and the header facts
 * are kept, or from code, as a zeroed buffer that SetData fills. The file reader and the parsers
 * report trouble by throwing AudioFormatError, which Load turns into a logged silent clip. Bad
 * arguments to Create and SetData throw to the caller instead. The source kind set at creation
 * decides whether samples may be written later.
 */
#include "engine/audio/AudioClip.h"

#include <fmt/format.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "engine/audio/AudioFormatError.h"
#include "engine/audio/OggVorbisFile.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Far beyond any sound the game ships; a larger file is a wrong path, not a clip.
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{512} * 1024 * 1024;
// Same bound for generated clips: 128 M values is over ten minutes of 8-channel 192 kHz sound.
constexpr std::int64_t kMaxGeneratedValues = std::int64_t{128} * 1024 * 1024;

// The size is checked before the buffer is allocated, so an oversized file costs no memory. The
// error_code overload matters: the throwing one raises filesystem_error, which Load does not
// catch.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) throw AudioFormatError(error.message());
  if (size > kMaxFileBytes) throw AudioFormatError("file is too large for a sound");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AudioFormatError("cannot open the file");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that shrank after the size query would otherwise leave a tail of zero bytes for the
  // parsers.
  if (static_cast<std::size_t>(in.gcount()) != bytes.size()) {
    throw AudioFormatError("cannot read the whole file");
  }
  return bytes;
}

// The size test runs first, so a file shorter than the magic, even an empty one, is not compared.
bool StartsWith(const std::vector<std::uint8_t>& bytes, const char* magic) {
  const std::size_t n = std::strlen(magic);
  return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& path) {
  // The constructor is private, so std::make_shared could not call it.
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name = path.stem().string();
  clip->path_ = path;
  try {
    const std::vector<std::uint8_t> bytes = ReadFile(path);
    // The content decides, not the extension: renamed files are common in asset folders.
    if (StartsWith(bytes, "RIFF")) {
      const WavFile wav = WavFile::Parse(bytes);
      if (wav.truncated) {
        Log::Warning(
            fmt::format("Audio clip \"{}\" is cut short; playing what it holds", path.string()));
      }
      clip->source_ = AudioClipSource::kWav;
      clip->samples_ = wav.frames;
      clip->channels_ = wav.channels;
      clip->frequency_ = wav.frequency;
    } else if (StartsWith(bytes, "OggS")) {
      const OggVorbisFile ogg = OggVorbisFile::Parse(bytes);
      if (ogg.truncated) {
        Log::Warning(
            fmt::format("Audio clip \"{}\" is cut short; playing what it holds", path.string()));
      }
      clip->source_ = AudioClipSource::kOggVorbis;
      clip->samples_ = ogg.frames;
      clip->channels_ = ogg.channels;
      clip->frequency_ = ogg.frequency;
    } else {
      throw AudioFormatError("neither a WAVE nor an Ogg Vorbis file");
    }
  } catch (const AudioFormatError& error) {
    Log::Error(
        fmt::format("Audio clip \"{}\" could not be loaded: {}", path.string(), error.what()));
    // The clip's channels and frequency are assigned after a successful parse, so here they still
    // hold 1 and 44100, and length() divides 0 by a valid rate.
    clip->source_ = AudioClipSource::kSilent;
    clip->samples_ = 0;
  }
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::int64_t lengthSamples,
                                             int channels, int frequency) {
  // Dividing the limit by the channel count avoids overflow in lengthSamples * channels, and the
  // earlier channels test rules out a division by zero. With 2 channels, up to 67,108,864 samples
  // per channel pass.
  if (lengthSamples < 0 || channels <= 0 || frequency <= 0 ||
      lengthSamples > kMaxGeneratedValues / channels) {
    throw std::invalid_argument(
        fmt::format("AudioClip \"{}\": length {}, {} channels and {} Hz do not make a clip", name,
                    lengthSamples, channels, frequency));
  }
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name = std::move(name);
  clip->source_ = AudioClipSource::kGenerated;
  clip->samples_ = lengthSamples;
  clip->channels_ = channels;
  clip->frequency_ = frequency;
  clip->data_.assign(static_cast<std::size_t>(lengthSamples * channels), 0.0F);
  return clip;
}

float AudioClip::length() const {
  // Dividing in double keeps counts above 2^24 exact, which a float could not hold. For example,
  // 66150 samples at 44100 Hz give 1.5 seconds.
  return static_cast<float>(static_cast<double>(samples_) / frequency_);
}

void AudioClip::SetData(std::span<const float> interleaved, std::int64_t offsetSamples) {
  if (source_ != AudioClipSource::kGenerated) {
    throw std::logic_error(fmt::format("AudioClip \"{}\" is read from a file", name));
  }
  const bool offsetInside = offsetSamples >= 0 && offsetSamples <= samples_;
  // The offset counts frames while data_ counts single values. With 100 stereo frames (200
  // values), offset 90 gives first = 180 and room for 20 values. A bad offset is never multiplied,
  // and first stays within data_.size(), so the subtraction below cannot wrap.
  const std::size_t first =
      offsetInside ? static_cast<std::size_t>(offsetSamples * channels_) : data_.size();
  if (!offsetInside || interleaved.size() > data_.size() - first) {
    throw std::out_of_range(fmt::format("AudioClip \"{}\": {} samples at frame {} do not fit", name,
                                        interleaved.size(), offsetSamples));
  }
  std::copy(interleaved.begin(), interleaved.end(),
            data_.begin() + static_cast<std::ptrdiff_t>(first));
}

}  // namespace engine
