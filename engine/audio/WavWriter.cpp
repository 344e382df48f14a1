/*
 * Streams 16-bit PCM to a WAVE file whose length is unknown until the end. Open writes a header
 * with a zero data size, Write appends samples and counts frames, and Close returns to the start
 * to write the real sizes. Write errors are gathered in failed_ and reported by Close, which the
 * destructor also calls.
 */
#include "engine/audio/WavWriter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

namespace engine {
namespace {

constexpr long kHeaderBytes = 44;

void Put16(std::array<std::uint8_t, kHeaderBytes>& h, int at, std::uint32_t v) {
  h[at] = static_cast<std::uint8_t>(v & 0xFFU);
  h[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFFU);
}

// Little-endian, low half first: 0x12345678 is stored as 78 56 34 12.
void Put32(std::array<std::uint8_t, kHeaderBytes>& h, int at, std::uint32_t v) {
  Put16(h, at, v & 0xFFFFU);
  Put16(h, at + 2, v >> 16);
}

std::array<std::uint8_t, kHeaderBytes> Header(int channels, int frequency, std::uint32_t bytes) {
  std::array<std::uint8_t, kHeaderBytes> h{};
  std::memcpy(h.data(), "RIFF", 4);
  // The RIFF size leaves out the first 8 bytes of the header: 44 - 8 = 36, plus the samples.
  Put32(h, 4, 36U + bytes);
  std::memcpy(h.data() + 8, "WAVEfmt ", 8);
  Put32(h, 16, 16);
  Put16(h, 20, 1);  // PCM
  Put16(h, 22, static_cast<std::uint32_t>(channels));
  Put32(h, 24, static_cast<std::uint32_t>(frequency));
  Put32(h, 28, static_cast<std::uint32_t>(frequency * channels * 2));
  Put16(h, 32, static_cast<std::uint32_t>(channels * 2));
  Put16(h, 34, 16);
  std::memcpy(h.data() + 36, "data", 4);
  Put32(h, 40, bytes);
  return h;
}

}  // namespace

WavWriter::~WavWriter() {
  Close();
}

bool WavWriter::Open(const std::filesystem::path& path, int channels, int frequency,
                     std::string& error) {
  // Finishes a recording still open, so its sizes are written before the stream is reused.
  Close();
  file_.open(path, std::ios::binary | std::ios::trunc);
  if (!file_.is_open()) {
    error = std::strerror(errno);
    return false;
  }
  channels_ = channels;
  frames_ = 0;
  failed_ = false;
  // The rate goes in now; the sizes stay 0 until Close.
  const auto header = Header(channels, frequency, 0);
  file_.write(reinterpret_cast<const char*>(header.data()), header.size());
  failed_ = !file_;
  rateForClose_ = frequency;
  return true;
}

void WavWriter::Write(std::span<const std::int16_t> interleaved) {
  if (!file_.is_open() || interleaved.empty()) return;
  // Samples are little-endian on every machine the game builds for.
  file_.write(reinterpret_cast<const char*>(interleaved.data()),
              static_cast<std::streamsize>(interleaved.size_bytes()));
  failed_ = failed_ || !file_;
  frames_ += static_cast<std::int64_t>(interleaved.size()) / channels_;
}

bool WavWriter::Close() {
  if (!file_.is_open()) return !failed_;
  // At most 4294967259 goes into the header, so that adding 36 for the RIFF size still fits 32
  // bits.
  const std::int64_t bytes = frames_ * channels_ * 2;
  // A RIFF size field holds 32 bits; a run longer than that (over 6 hours) keeps the cap.
  const auto size = static_cast<std::uint32_t>(
      std::min<std::int64_t>(bytes, std::numeric_limits<std::uint32_t>::max() - 36));
  const auto header = Header(channels_, rateForClose_, size);
  // The new header has the same 44 bytes as the first, so it replaces that and leaves the samples
  // alone.
  file_.seekp(0);
  file_.write(reinterpret_cast<const char*>(header.data()), header.size());
  file_.close();
  failed_ = failed_ || !file_;
  return !failed_;
}

}  // namespace engine
