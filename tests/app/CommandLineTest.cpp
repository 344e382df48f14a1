/*
 * Tests the command line at two levels: ParseCommandLine called directly, and the built binary run
 * through a shell and judged by its exit code, its output and the files it writes. The Executable
 * tests hand the binary a temporary data directory through Env(), where they can plant files
 * beforehand and read the log afterwards. The exit codes they hold it to are 0 for a finished run
 * or the help text, 1 for an output file that cannot be written and 2 for a command line it cannot
 * use.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/CommandLine.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::RunResult;

// Runs the built corvantel binary with `args` (a trusted, test-written string).
RunResult RunCorvantel(const std::string& env, const std::string& args) {
  // `env` goes in front unquoted, so it may hold assignments or a whole `env -u ...` prefix.
  // Nothing in `args` is escaped either: a test that passes a path puts its own quotes round it.
  return testing_support::RunCommand(env + " '" CORVANTEL_BINARY "' " + args);
}

TEST(CommandLine, ParsesFlagsAndRejectsBadOnes) {
  std::string error;
  const auto ok = app::ParseCommandLine({"--headless", "--frames", "30", "--scene", "Menu"}, error);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok->headless);
  EXPECT_EQ(ok->frames, 30);
  EXPECT_EQ(ok->scene, "Menu");
  EXPECT_TRUE(ok->framesGiven);
  EXPECT_TRUE(ok->screenshot.empty());
  EXPECT_EQ(ok->quality, -1) << "the stored level stays";
  const auto level = app::ParseCommandLine({"--scene", "Gameplay", "--quality", "5"}, error);
  ASSERT_TRUE(level);
  EXPECT_EQ(level->quality, 5);
  const auto shot = app::ParseCommandLine({"--screenshot", "view.png"}, error);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->screenshot, "view.png");
  EXPECT_FALSE(shot->framesGiven) << "a window then runs until it is closed";
  const auto room = app::ParseCommandLine({"--room-join", "--room-name", "Sala 2"}, error);
  ASSERT_TRUE(room);
  EXPECT_TRUE(room->roomJoin);
  EXPECT_EQ(room->roomName, "Sala 2");
  // Quality 6 is refused where 5 passed above, and -1 is refused as an argument although it is the
  // value the field holds when the flag is absent.
  const char* bad[][2] = {{"--frames", "ten"}, {"--screenshot", ""}, {"--frames", "-3"},
                          {"--frames", "5x"},  {"--bogus", ""},      {"--scene", ""},
                          {"--quality", "6"},  {"--quality", "-1"},  {"--quality", ""},
                          {"--audio-out", ""}, {"--room-name", ""}};
  for (const auto& b : bad) {
    std::vector<std::string> args{b[0]};
    // A row with an empty second text passes the flag alone; the others pass two arguments, such
    // as --frames and 5x.
    if (b[1][0] != '\0') args.emplace_back(b[1]);
    EXPECT_FALSE(app::ParseCommandLine(args, error)) << b[0] << " " << b[1];
    EXPECT_FALSE(error.empty());
  }
}

class Executable : public ::testing::Test {
 protected:
  // Shell assignments that must stand directly before the command, or after the options of an
  // `env` prefix. They keep the run's files in this test's own directory and its device id the
  // same in every run.
  std::string Env() const {
    return "CORVANTEL_DATA_DIR='" + data.str() + "' CORVANTEL_DEVICE_ID=cli-test-device";
  }
  testing_support::TempDir data;
};

TEST_F(Executable, HeadlessRunStepsTheFramesAndExitsZero) {
  const RunResult r = RunCorvantel(Env(), "--headless --frames 30 --scene Menu");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("30 frames of scene 'Menu'"), std::string::npos) << r.output;
}

TEST_F(Executable, StartSweepsTheTemporariesAKilledRunLeftAndNothingElse) {
  const std::filesystem::path dir = data.path();
  // What marks a leftover is the ending: .tmp- and sixteen lowercase hex digits. The kept names
  // each miss it in one way: no such ending, only four digits, or uppercase letters.
  const char* stale[] = {".MVN_ECO.tmp-0123456789abcdef", "prefs.json.tmp-fedcba9876543210"};
  const char* kept[] = {".MVN_ECO", "notes.tmp-1234", ".MVN_GAR.tmp-0123456789ABCDEF"};
  for (const char* name : stale)
    std::ofstream(dir / name) << "half a save";
  for (const char* name : kept)
    std::ofstream(dir / name) << "keep";
  // The name matches the leftover pattern, but it is a directory, and the sweep must leave those
  // alone.
  std::filesystem::create_directory(dir / "folder.tmp-0123456789abcdef");
  const RunResult r = RunCorvantel(Env(), "--headless --frames 1 --scene Menu");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  for (const char* name : stale)
    EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
  for (const char* name : kept)
    EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.tmp-0123456789abcdef"));
}

TEST_F(Executable, RealtimeRunFollowsTheWallClock) {
  // The measured time includes starting the process and loading, which can only lengthen it, so
  // just a lower bound is checked: the 29 intervals between 30 frames, 29 / 60 = 0.483 s.
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = RunCorvantel(Env(), "--headless --realtime --frames 30");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // 30 frames at 60 per second cannot finish sooner than half a second of wall time.
  EXPECT_GE(seconds, 29.0 / 60.0);
}

TEST_F(Executable, UnknownSceneAndBadFlagsExitTwo) {
  const RunResult unknown = RunCorvantel(Env(), "--headless --scene Atlantis --frames 1");
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.output.find("unknown scene 'Atlantis'"), std::string::npos) << unknown.output;
  // The flag comes last and so has no value. The usage text then goes with exit code 2, while
  // asking for --help below counts as success.
  const RunResult bad = RunCorvantel(Env(), "--headless --frames");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.output.find("usage:"), std::string::npos) << bad.output;
  const RunResult help = RunCorvantel(Env(), "--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--realtime"), std::string::npos);
}

// Width and height from a PNG's header, or 0 × 0 when the file is not a PNG.
struct PngSize {
  unsigned width = 0;
  unsigned height = 0;
  // Filled in for whatever could be read, PNG or not; 0 when the file did not open.
  std::size_t bytes = 0;
};
PngSize ReadPngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  PngSize size;
  size.bytes = bytes.size();
  // The 24 bytes are the 8-byte signature, the first chunk's length and type at 4 bytes each, then
  // width and height. Testing the length first keeps the reads at 16 and 20 inside the string.
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return size;
  // PNG stores numbers with the high byte first: 00 00 02 D0 becomes 0x2D0 = 720. Without the cast
  // to unsigned char, a byte such as D0 would be sign-extended where char is signed and overwrite
  // the higher bits.
  auto be32 = [&bytes](std::size_t at) {
    unsigned v = 0;
    for (std::size_t i = 0; i < 4; ++i)
      v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  size.width = be32(16);
  size.height = be32(20);
  return size;
}

// A file that does not open gives an empty string, so a missing log shows up as a failed search in
// the caller.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return {(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()};
}

// Moves on by one character after each match, so overlapping ones count too: "aa" is found twice
// in "aaa".
int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

TEST_F(Executable, HeadlessScreenshotWritesThePictureWithoutADisplay) {
  const std::string png = data.str() + "/view.png";
  // Unsetting the display variables makes the run independent of the desktop the tests are started
  // from; the picture has to come from offscreen drawing.
  const RunResult r =
      RunCorvantel("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + Env(),
                   "--headless --scene TestDrive --frames 10 --screenshot '" + png + "'");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const PngSize size = ReadPngSize(png);
  EXPECT_EQ(size.width, 1280U) << r.output;
  EXPECT_EQ(size.height, 720U);
  // A flat colour compresses to a few hundred bytes; the drawn track does not.
  EXPECT_GT(size.bytes, 20000U);
  EXPECT_NE(r.output.find("screenshot written to"), std::string::npos) << r.output;

  const RunResult bad =
      RunCorvantel(Env(), "--headless --frames 2 --screenshot /nonexistent-dir/view.png");
  EXPECT_EQ(bad.exitCode, 1) << "a screenshot that could not be written is a failed run";
  EXPECT_NE(bad.output.find("Screenshot not written"), std::string::npos) << bad.output;
}

TEST_F(Executable, AudioOutMixesTheRunsGameTimeIntoAWav) {
  // The menu's music over 90 frames of 1/60 s: 1.5 s at 44.1 kHz, 16-bit stereo.
  const std::string wav = data.str() + "/menu.wav";
  const RunResult r =
      RunCorvantel(Env(), "--headless --scene Menu --frames 90 --audio-out '" + wav + "'");
  // Asserted, because the WAV read next exists only if the run succeeded.
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const testing_support::WavMono sound = testing_support::ReadWav16(wav);
  EXPECT_EQ(sound.frequency, 44100);
  EXPECT_EQ(sound.channels, 2);
  EXPECT_EQ(sound.bits, 16);
  // Counted per channel: 90 / 60 s * 44100 = 66150. The level check after it rules out a file of
  // the right length that holds only silence.
  EXPECT_EQ(sound.samples.size(), 66150U);
  EXPECT_GT(testing_support::Rms(sound.samples, 0, sound.samples.size()), 0.01) << "music plays";

  const RunResult bad =
      RunCorvantel(Env(), "--headless --frames 2 --audio-out /nonexistent-dir/out.wav");
  EXPECT_EQ(bad.exitCode, 1) << "an output that cannot be written fails the run";
  EXPECT_NE(bad.output.find("No audio output file"), std::string::npos) << bad.output;
}

// No display, or a video driver without OpenGL: one line, then the run goes on headless.
TEST_F(Executable, NoDisplayOrNoGlContextRunsHeadless) {
  // Each prefix ends in a space because Env() is appended directly to it. The runs below leave out
  // --headless, so going headless has to be the program's own fallback.
  const char* envs[] = {"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ",
                        "env SDL_VIDEODRIVER=dummy "};
  for (const char* env : envs) {
    const RunResult r = RunCorvantel(env + Env(), "--frames 5 --scene Menu");
    EXPECT_EQ(r.exitCode, 0) << env << r.output;
    // Exactly one, so a message repeated every frame would fail as well as a missing one.
    EXPECT_EQ(CountOf(r.output, "running headless"), 1) << env << r.output;
    EXPECT_NE(r.output.find("5 frames of scene 'Menu'"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("in a window"), std::string::npos) << r.output;
  }
}

// Mesa's offscreen driver stands in for a display: a windowed run ends after --frames, and the
// window's closing line, written while the engine shuts down, reaches the player's log file.
TEST_F(Executable, WindowedRunEndsAfterItsFramesAndLogsItsShutdown) {
  const RunResult r = RunCorvantel("env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + Env(),
                                   "--frames 4 --scene TestDrive");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("4 frames of scene 'TestDrive'"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("in a window"), std::string::npos) << r.output;
  // Read after the process has ended, so the file also holds what was logged during shutdown.
  const std::string log = ReadFile(data.str() + "/corvantel.log");
  EXPECT_NE(log.find("Window closed after 4 frames"), std::string::npos) << log;
}

}  // namespace
