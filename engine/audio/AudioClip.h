#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

enum class AudioClipSource {
  kSilent,  // a file that could not be read: length 0, plays nothing
  kWav,
  kOggVorbis,
  kGenerated,  // samples written by code
};

// A sound asset shared by std::shared_ptr. File clips keep their path and header facts (the
// desktop backend decodes the file itself); generated clips hold their samples.
class AudioClip {
 public:
  // Reads a WAVE or Ogg Vorbis file's header. A missing or unreadable file is logged as an error
  // and gives a silent clip, so a scene with a broken sound still runs.
  static std::shared_ptr<AudioClip> Load(const std::filesystem::path& path);
  // A clip of `lengthSamples` silent samples per channel for code to fill with SetData.
  // Throws std::invalid_argument for a negative length, no channels or no rate.
  static std::shared_ptr<AudioClip> Create(std::string name, std::int64_t lengthSamples,
                                           int channels, int frequency);

  std::string name;

  float length() const;                              // seconds
  std::int64_t samples() const { return samples_; }  // samples per channel
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }  // samples per second
  AudioClipSource source() const { return source_; }
  const std::filesystem::path& path() const { return path_; }

  // Interleaved samples -1..1 of a generated clip (empty for file clips).
  const std::vector<float>& data() const { return data_; }
  // Writes interleaved samples from sample frame `offsetSamples` on; throws std::out_of_range
  // when they would not fit, std::logic_error on a file clip.
  void SetData(std::span<const float> interleaved, std::int64_t offsetSamples);

 private:
  AudioClip() = default;

  AudioClipSource source_ = AudioClipSource::kSilent;
  std::filesystem::path path_;
  std::int64_t samples_ = 0;
  int channels_ = 1;
  int frequency_ = 44100;
  std::vector<float> data_;
};

}  // namespace engine
