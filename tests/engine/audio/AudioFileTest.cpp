/*
 * Tests how WAVE and Ogg Vorbis files are read, using files built byte by byte in memory. Small
 * helpers append little-endian numbers and tags, and MakeWav and MakeOgg assemble them into files
 * that can be made wrong in one chosen way. The first tests hand those bytes straight to the
 * parsers, which throw on bad input. The later ones write them to a temporary folder and load them
 * as clips, where the same faults must end in a logged error and a silent clip. The last test
 * covers clips generated in code.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFormatError.h"
#include "engine/audio/OggVorbisFile.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits, low byte first, as both file formats store numbers: 22050 is 0x5622 and
// becomes 0x22, 0x56.
void Put16(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 2; ++i)
    b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Unsigned, so that a granule of -1 passed through a cast becomes eight 0xFF bytes.
void Put64(Bytes& b, std::uint64_t v) {
  for (int i = 0; i < 8; ++i)
    b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Copies exactly four characters, so shorter names carry their padding in the literal, as in "fmt
// ".
void PutTag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// The claimed size is written as given and may disagree with the body, which is how a file cut
// short is imitated. An odd body gets one padding byte that the size does not count: 5 bytes are
// stored as 6 under a size of 5.
void Chunk(Bytes& b, const char* tag, const Bytes& body, std::uint32_t claimedSize) {
  PutTag(b, tag);
  Put32(b, claimedSize);
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() % 2 == 1) b.push_back(0);
}

// The defaults describe one second of 16-bit stereo PCM: 22050 frames of 4 bytes. The tests set
// fields by designated initializers, which must follow the order of declaration, so moving a field
// breaks them.
struct WavLayout {
  // The format code of the fmt chunk: 1 is integer PCM, 3 is floating point.
  std::uint16_t tag = 1;
  std::uint16_t channels = 2;
  std::uint32_t rate = 22050;
  std::uint16_t bits = 16;
  std::uint32_t dataBytes = 22050 * 4;
  std::uint32_t claimedDataBytes = 0;  // 0: the real size
  // Added to the correct frame size, so any value but 0 makes the header contradict itself.
  int blockAlignDelta = 0;
  bool extensible = false;
  bool listChunkFirst = false;
  bool withFormat = true;
  bool withData = true;
};

// Puts the fmt fields together first, then the chunks, then the outer RIFF header, because each
// size field needs the finished length of what it encloses.
Bytes MakeWav(const WavLayout& s) {
  Bytes fmt;
  // In the extensible form this field holds only the marker 0xFFFE; the real code moves into the
  // sub-format below.
  Put16(fmt, s.extensible ? 0xFFFE : s.tag);
  Put16(fmt, s.channels);
  Put32(fmt, s.rate);
  // Multiplies before dividing, so 2 channels of 4 bits still give 1 byte rather than 0. The
  // default is 2 * 16 / 8 = 4.
  const int blockAlign = s.channels * s.bits / 8 + s.blockAlignDelta;
  Put32(fmt, s.rate * static_cast<std::uint32_t>(blockAlign));
  Put16(fmt, static_cast<std::uint32_t>(blockAlign));
  Put16(fmt, s.bits);
  if (s.extensible) {
    // Length of the extension that follows: 2 bytes of valid bits, 4 of channel mask and 16 of
    // sub-format.
    Put16(fmt, 22);
    Put16(fmt, s.bits);
    Put32(fmt, 3);
    Put16(fmt, s.tag);  // sub-format GUID starts with the format code
    fmt.insert(fmt.end(), 14, 0);
  }
  Bytes body;
  PutTag(body, "WAVE");
  if (s.listChunkFirst) Chunk(body, "LIST", Bytes(5, 7), 5);  // odd size: padded
  if (s.withFormat) Chunk(body, "fmt ", fmt, static_cast<std::uint32_t>(fmt.size()));
  if (s.withData) {
    Chunk(body, "data", Bytes(s.dataBytes, 0),
          s.claimedDataBytes != 0 ? s.claimedDataBytes : s.dataBytes);
  }
  Bytes file;
  PutTag(file, "RIFF");
  // The RIFF size counts the "WAVE" tag and the chunks but not the 8 bytes of tag and size in
  // front of them.
  Put32(file, static_cast<std::uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

TEST(AudioWavFileTest, ReadsFormatAndLengthFromTheHeader) {
  struct Case {
    const char* what;
    WavLayout layout;
    int channels;
    int frequency;
    std::int64_t frames;
    bool truncated;
  };
  // Expected frames are the data bytes actually present divided by the frame size: 16000 / 4 =
  // 4000 for float mono and 1440 / 3 = 480 for 24-bit. The cut file claims 88200 bytes but holds
  // 400, so it must report 100 frames and the truncated flag.
  const Case cases[] = {
      {"16-bit stereo", {}, 2, 22050, 22050, false},
      {"float mono",
       {.tag = 3, .channels = 1, .rate = 8000, .bits = 32, .dataBytes = 16000},
       1,
       8000,
       4000,
       false},
      {"extensible 24-bit",
       {.channels = 1, .rate = 48000, .bits = 24, .dataBytes = 3 * 480, .extensible = true},
       1,
       48000,
       480,
       false},
      {"odd chunk before fmt", {.listChunkFirst = true}, 2, 22050, 22050, false},
      {"data cut short", {.dataBytes = 400, .claimedDataBytes = 88200}, 2, 22050, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const engine::WavFile wav = engine::WavFile::Parse(MakeWav(c.layout));
    EXPECT_EQ(wav.channels, c.channels);
    EXPECT_EQ(wav.frequency, c.frequency);
    EXPECT_EQ(wav.frames, c.frames);
    EXPECT_EQ(wav.truncated, c.truncated);
  }
  // The default layout holds 22050 frames at 22050 Hz, exactly one second.
  EXPECT_FLOAT_EQ(engine::WavFile::Parse(MakeWav({})).length(), 1.0F);
}

TEST(AudioWavFileTest, RejectsFilesItCannotPlay) {
  Bytes notRiff = MakeWav({});
  notRiff[0] = 'X';
  Bytes fmtPastEnd = MakeWav({.withData = false});
  fmtPastEnd[20] = 0xFF;  // fmt chunk size low byte: now larger than the file
  fmtPastEnd[21] = 0xFF;
  const std::pair<const char*, Bytes> cases[] = {
      {"empty", {}},
      {"not RIFF", notRiff},
      {"no fmt chunk", MakeWav({.withFormat = false})},
      {"no data chunk", MakeWav({.withData = false})},
      {"compressed samples", MakeWav({.tag = 2, .bits = 4})},
      {"no channels", MakeWav({.channels = 0})},
      {"12-bit PCM", MakeWav({.bits = 12})},
      {"block size mismatch", MakeWav({.blockAlignDelta = 1})},
      {"chunk past the end", fmtPastEnd},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    EXPECT_THROW(engine::WavFile::Parse(bytes), engine::AudioFormatError);
  }
}

// A CRC written independently of the engine's table-driven one, bit by bit.
std::uint32_t BitwiseOggCrc(const Bytes& data) {
  // Starts at zero, takes the highest bit first and does not invert the result, unlike the CRC-32
  // used by zip files.
  std::uint32_t crc = 0;
  for (const std::uint8_t byte : data) {
    // The byte enters at the top of the register; each of the eight shifts then pushes one bit
    // out, and a 1 pushed out folds the polynomial in.
    crc ^= static_cast<std::uint32_t>(byte) << 24;
    for (int i = 0; i < 8; ++i)
      crc = (crc & 0x80000000U) ? (crc << 1) ^ 0x04C11DB7U : crc << 1;
  }
  return crc;
}

// Builds one complete page with a valid checksum. The body is a single segment, so its length has
// to fit the one length byte.
Bytes OggPage(std::uint8_t flags, std::int64_t granule, std::uint32_t serial, std::uint32_t seq,
              const Bytes& body) {
  Bytes page;
  PutTag(page, "OggS");
  page.push_back(0);
  page.push_back(flags);
  Put64(page, static_cast<std::uint64_t>(granule));
  Put32(page, serial);
  Put32(page, seq);
  Put32(page, 0);  // checksum, filled below
  page.push_back(1);
  page.push_back(static_cast<std::uint8_t>(body.size()));  // bodies stay under 255 bytes
  page.insert(page.end(), body.begin(), body.end());
  // The checksum covers the whole page with its own field still zero, so it can be computed only
  // once the body is in place. The field starts at byte 22: 4 for the tag, 1 + 1 for version and
  // flags, 8 for the granule, 4 + 4 for serial and sequence.
  const std::uint32_t crc = BitwiseOggCrc(page);
  for (int i = 0; i < 4; ++i)
    page[22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  return page;
}

// The first packet of a Vorbis stream, 30 bytes long. The tests vary only the channels and the
// rate; the other fields are fixed.
Bytes VorbisIdentification(std::uint8_t channels, std::uint32_t rate) {
  Bytes b{1, 'v', 'o', 'r', 'b', 'i', 's'};
  Put32(b, 0);
  b.push_back(channels);
  Put32(b, rate);
  Put32(b, 0);
  Put32(b, 128000);
  Put32(b, 0);
  b.push_back(0xB8);
  b.push_back(1);
  return b;
}

void Append(Bytes& to, const Bytes& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// Identification page, a header page and audio pages ending at granule `lastGranule`; a second,
// unrelated stream is interleaved with a larger granule that must not count.
Bytes MakeOgg(std::uint8_t channels, std::uint32_t rate, std::int64_t lastGranule) {
  // Serial 7 is the Vorbis stream and 9 the unrelated one. With a last granule of 88200, stream 7
  // carries 0, 0, 44100, -1 and 88200, while stream 9 ends at 882000.
  Bytes file;
  Append(file, OggPage(0x02, 0, 7, 0, VorbisIdentification(channels, rate)));
  Append(file, OggPage(0x02, 0, 9, 0, Bytes{'O', 't', 'h', 'e', 'r'}));
  Append(file, OggPage(0x00, 0, 7, 1, Bytes(40, 3)));
  Append(file, OggPage(0x00, lastGranule / 2, 7, 2, Bytes(200, 5)));
  Append(file, OggPage(0x00, -1, 7, 3, Bytes(200, 6)));  // no packet ends here
  Append(file, OggPage(0x04, lastGranule * 10, 9, 1, Bytes(10, 1)));
  Append(file, OggPage(0x04, lastGranule, 7, 4, Bytes(100, 5)));
  return file;
}

TEST(AudioOggVorbisFileTest, ChecksumIsTheOggCrc) {
  // The customary check input for CRCs. Holding both implementations to the same constant shows
  // that the pages built here carry checksums the engine computes too.
  const Bytes check{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(engine::OggVorbisFile::Crc(check), 0x89A1897FU);
  EXPECT_EQ(BitwiseOggCrc(check), 0x89A1897FU);
}

TEST(AudioOggVorbisFileTest, LengthIsTheLastGranuleOverTheRate) {
  const engine::OggVorbisFile ogg = engine::OggVorbisFile::Parse(MakeOgg(2, 44100, 88200));
  EXPECT_EQ(ogg.channels, 2);
  EXPECT_EQ(ogg.frequency, 44100);
  EXPECT_EQ(ogg.frames, 88200);
  EXPECT_FLOAT_EQ(ogg.length(), 2.0F);
  EXPECT_FALSE(ogg.truncated);
}

TEST(AudioOggVorbisFileTest, AFileCutInsideItsLastPageCountsTheWholePages) {
  Bytes file = MakeOgg(1, 22050, 44100);
  // The last page is 28 bytes of header and 100 of body, so losing 50 bytes leaves it incomplete.
  // Of the whole pages left in the stream, the one before it has granule -1, so the length falls
  // back to half of 44100, which is 22050.
  file.resize(file.size() - 50);
  const engine::OggVorbisFile ogg = engine::OggVorbisFile::Parse(file);
  EXPECT_TRUE(ogg.truncated);
  EXPECT_EQ(ogg.frames, 22050);
}

TEST(AudioOggVorbisFileTest, RejectsDamagedOrForeignFiles) {
  Bytes damaged = MakeOgg(2, 44100, 88200);
  // Flips one bit in the body of the last page, whose stored checksum then no longer matches.
  damaged[damaged.size() - 10] ^= 0x40;
  Bytes lostSync = MakeOgg(2, 44100, 88200);
  Bytes junk(5, 'x');
  lostSync.insert(lostSync.begin() + 90, junk.begin(), junk.end());
  // Well-formed pages with correct checksums, so the file can be refused only for what its first
  // packet says.
  Bytes opus;
  Append(opus, OggPage(0x02, 0, 1, 0, Bytes{'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 2}));
  Append(opus, OggPage(0x04, 48000, 1, 1, Bytes(20, 0)));
  // A rate of zero would leave the length without a meaningful divisor, so parsing must refuse it.
  Bytes noRate = MakeOgg(2, 0, 100);
  const std::pair<const char*, Bytes> cases[] = {
      {"empty", {}},
      {"WAVE data", MakeWav({})},
      {"damaged page", damaged},
      {"bytes between pages", lostSync},
      {"no Vorbis stream", opus},
      {"no sample rate", noRate},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    EXPECT_THROW(engine::OggVorbisFile::Parse(bytes), engine::AudioFormatError);
  }
}

class AudioClipLoadTest : public testing::Test {
 protected:
  // The stream is a temporary and closes at the end of its statement, so the file is complete on
  // disk before the path is returned.
  std::filesystem::path Write(const std::string& name, const Bytes& bytes) {
    const std::filesystem::path path = dir_.path() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  testing_support::TempDir dir_;
  engine::LogCapture log_;
};

TEST_F(AudioClipLoadTest, ReadsWaveAndOggByTheirContent) {
  // Named the other way round on purpose: the bytes decide.
  const auto wav = engine::AudioClip::Load(Write("click.ogg", MakeWav({})));
  EXPECT_EQ(wav->source(), engine::AudioClipSource::kWav);
  // The clip is named after the file without its extension.
  EXPECT_EQ(wav->name, "click");
  EXPECT_FLOAT_EQ(wav->length(), 1.0F);
  EXPECT_EQ(wav->channels(), 2);

  const auto ogg = engine::AudioClip::Load(Write("music.wav", MakeOgg(1, 48000, 24000)));
  EXPECT_EQ(ogg->source(), engine::AudioClipSource::kOggVorbis);
  EXPECT_FLOAT_EQ(ogg->length(), 0.5F);
  EXPECT_EQ(ogg->frequency(), 48000);
  EXPECT_EQ(log_.Count("could not be loaded"), 0);
}

TEST_F(AudioClipLoadTest, MissingOrUnreadableFileIsALoggedErrorAndASilentClip) {
  Bytes badWav = MakeWav({});
  // Turns the "WAVE" tag at offset 8 into "XAVE" while the RIFF header stays intact.
  badWav[8] = 'X';
  const std::pair<const char*, std::filesystem::path> cases[] = {
      {"missing", dir_.path() / "nope.wav"},
      {"a folder", dir_.path()},
      {"text", Write("notes.ogg", Bytes{'h', 'e', 'l', 'l', 'o'})},
      {"damaged WAVE", Write("bad.wav", badWav)},
      {"empty", Write("empty.ogg", {})},
  };
  for (const auto& [what, path] : cases) {
    SCOPED_TRACE(what);
    // Cleared for each case, so that an error logged for the previous file cannot satisfy the
    // checks below.
    log_.Clear();
    const auto clip = engine::AudioClip::Load(path);
    // Load must neither throw nor return null, so callers can use the clip without a check.
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->source(), engine::AudioClipSource::kSilent);
    EXPECT_EQ(clip->length(), 0.0F);
    EXPECT_TRUE(log_.Contains(engine::LogLevel::kError, "could not be loaded"));
    EXPECT_TRUE(log_.Contains(path.string()));
  }
}

TEST_F(AudioClipLoadTest, CutShortFileLoadsWithAWarning) {
  const auto clip = engine::AudioClip::Load(
      Write("cut.wav", MakeWav({.dataBytes = 2205 * 4, .claimedDataBytes = 88200})));
  // Only 2205 of the promised 22050 frames are there, and 2205 / 22050 is 0.1 s.
  EXPECT_FLOAT_EQ(clip->length(), 0.1F);
  EXPECT_TRUE(log_.Contains(engine::LogLevel::kWarning, "cut short"));
}

TEST(AudioClipCreateTest, GeneratedClipHoldsWrittenSamples) {
  // 4 frames of 2 channels at 8 Hz: half a second, stored as 8 interleaved samples.
  const auto clip = engine::AudioClip::Create("beep", 4, 2, 8);
  EXPECT_FLOAT_EQ(clip->length(), 0.5F);
  const std::vector<float> tail{0.5F, -0.5F, 0.25F, -0.25F};
  // The offset counts frames, not samples: frame 2 in stereo is sample 4, so the four values fill
  // the second half.
  clip->SetData(tail, 2);
  EXPECT_EQ(clip->data(), (std::vector<float>{0, 0, 0, 0, 0.5F, -0.5F, 0.25F, -0.25F}));
  // Two frames written from frame 3 would end at 5, one past the clip's 4.
  EXPECT_THROW(clip->SetData(tail, 3), std::out_of_range);
  EXPECT_THROW(clip->SetData(tail, -1), std::out_of_range);
  EXPECT_THROW(engine::AudioClip::Create("x", -1, 1, 44100), std::invalid_argument);
  EXPECT_THROW(engine::AudioClip::Create("x", 10, 0, 44100), std::invalid_argument);
  EXPECT_THROW(engine::AudioClip::Create("x", 10, 1, 0), std::invalid_argument);
}

}  // namespace
