#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

namespace engine {

// Writes 16-bit PCM to a RIFF/WAVE file as it comes; the header's sizes are filled in by Close
// (or the destructor), so a file cut off by a crash still holds what was written.
class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // False, with the reason in `error`, when the file cannot be created.
  bool Open(const std::filesystem::path& path, int channels, int frequency, std::string& error);
  bool isOpen() const { return file_.is_open(); }
  // Appends interleaved samples (whole frames).
  void Write(std::span<const std::int16_t> interleaved);
  // Fills in the sizes and closes the file; false when something could not be written.
  bool Close();

  std::int64_t framesWritten() const { return frames_; }

 private:
  std::ofstream file_;
  int channels_ = 2;
  int rateForClose_ = 44100;  // samples per second, for the header Close writes
  std::int64_t frames_ = 0;
  bool failed_ = false;
};

}  // namespace engine
