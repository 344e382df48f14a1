/*
 * Checks the platform layer: where data is stored, how a device id is made, what the system and
 * graphics information holds, which links are opened, and the global shader settings. Platform
 * keeps its state in statics, so tests reset it around themselves and steer it through environment
 * variables, temporary files and test hooks. Where a value has to survive a restart, a reset plays
 * the part of a new run and the test asks again.
 */
#include "engine/core/Platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/ShaderGlobals.h"
#include "engine/core/SipHash.h"
#include "tests/engine/core/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Platform;
using testing_support::ScopedEnv;
namespace fs = std::filesystem;

// A file that is missing or cannot be opened gives an empty string, so a comparison with expected
// text fails without a crash.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// True for an empty string as well, so callers check the length separately.
bool IsLowerHex(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

class PlatformTest : public ::testing::Test {
 protected:
  // Reset on both sides: no state comes in from an earlier test and none is left for the next. The
  // members already exist when this body runs and still exist in the destructor's, so the log
  // capture covers both resets.
  PlatformTest() { Platform::ResetForTests(); }
  ~PlatformTest() override { Platform::ResetForTests(); }

  testing_support::TempDir tmp_;
  engine::LogCapture log_;
};

TEST_F(PlatformTest, DataPathComesFromTheEnvironmentAndIsCreated) {
  const std::string home = (tmp_.path() / "home").string();
  const std::string xdg = (tmp_.path() / "xdg").string();
  const std::string explicitDir = (tmp_.path() / "explicit" / "nested").string();
  struct Case {
    std::optional<std::string> dataDir;
    std::optional<std::string> xdgDataHome;
    std::string expected;
  };
  // In order of preference: the explicit directory is used as it stands, then the XDG one with the
  // game's folder added, then the default below HOME. An empty explicit directory counts as unset,
  // and a relative XDG path is passed over.
  const Case cases[] = {
      {explicitDir, xdg, explicitDir},
      {std::nullopt, xdg, xdg + "/corvantel"},
      {std::string(), xdg, xdg + "/corvantel"},
      {std::nullopt, std::string("relative/dir"), home + "/.local/share/corvantel"},
      {std::nullopt, std::nullopt, home + "/.local/share/corvantel"},
  };
  const ScopedEnv homeEnv("HOME", home);
  for (const Case& c : cases) {
    // Nothing is reset between rows, so the path has to follow the environment at each call.
    const ScopedEnv data("CORVANTEL_DATA_DIR", c.dataDir);
    const ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdgDataHome);
    EXPECT_EQ(Platform::persistentDataPath(), c.expected);
    EXPECT_TRUE(fs::is_directory(c.expected)) << c.expected;
  }
  EXPECT_TRUE(log_.Entries().empty());
}

TEST_F(PlatformTest, DataPathThatCannotBeCreatedIsReportedOnceAndStillReturned) {
  std::ofstream(tmp_.path() / "file") << "a regular file";
  // A directory cannot be made below a regular file, so creation fails whatever the user's rights.
  const std::string blocked = (tmp_.path() / "file" / "sub").string();
  const ScopedEnv data("CORVANTEL_DATA_DIR", blocked);
  EXPECT_EQ(Platform::persistentDataPath(), blocked);
  EXPECT_EQ(Platform::persistentDataPath(), blocked);
  EXPECT_EQ(log_.Count("cannot create the data directory " + blocked), 1);
}

TEST_F(PlatformTest, DeviceIdFromTheEnvironmentIsUsedAsIs) {
  for (const char* id : {"abc", "x", "a-much-longer-device-identifier"}) {
    const ScopedEnv env("CORVANTEL_DEVICE_ID", std::string(id));
    // Drops the id from the round before, so each value is really read from the environment.
    Platform::ResetForTests();
    EXPECT_EQ(Platform::deviceUniqueIdentifier(), id);
  }
}

TEST_F(PlatformTest, DeviceIdIsAKeyedHashOfTheMachineId) {
  const ScopedEnv env("CORVANTEL_DEVICE_ID", std::nullopt);
  const ScopedEnv data("CORVANTEL_DATA_DIR", tmp_.str());
  const std::string machineId = "4f9d2c6b1e8a47a3b5c0d9e2f1a3b4c5";
  // The file ends with a newline, as a real machine-id file does.
  std::ofstream(tmp_.path() / "machine-id") << machineId << "\n";
  std::ofstream(tmp_.path() / "other-machine-id") << "0123456789abcdef0123456789abcdef\n";

  Platform::SetMachineIdPathForTests((tmp_.path() / "machine-id").string());
  const std::string id = Platform::deviceUniqueIdentifier();
  EXPECT_EQ(id.size(), 32U);
  EXPECT_TRUE(IsLowerHex(id)) << id;
  EXPECT_NE(id, machineId);
  // Not even the first 8 characters of the machine's id may show up in the derived one.
  EXPECT_EQ(id.find(machineId.substr(0, 8)), std::string::npos);
  EXPECT_FALSE(fs::exists(tmp_.path() / "device-id")) << "a derived id needs no file";

  Platform::ResetForTests();
  // The path is set again after every reset, before the id is asked for.
  Platform::SetMachineIdPathForTests((tmp_.path() / "machine-id").string());
  EXPECT_EQ(Platform::deviceUniqueIdentifier(), id) << "stable across runs";

  // There is no reset this time: pointing to another file must by itself lead to a new id.
  Platform::SetMachineIdPathForTests((tmp_.path() / "other-machine-id").string());
  EXPECT_NE(Platform::deviceUniqueIdentifier(), id);
}

TEST_F(PlatformTest, WithoutAMachineIdARandomIdIsKeptInTheDataDirectory) {
  const ScopedEnv env("CORVANTEL_DEVICE_ID", std::nullopt);
  const std::string dataA = (tmp_.path() / "a").string();
  const std::string dataB = (tmp_.path() / "b").string();
  std::ofstream(tmp_.path() / "blank-machine-id") << "\n";
  // A file that holds only a newline must be treated like one that does not exist.
  for (const std::string missing : {"missing-machine-id", "blank-machine-id"}) {
    const std::string machinePath = (tmp_.path() / missing).string();
    // Otherwise the second round would find the id stored by the first and never create its own.
    fs::remove_all(dataA);
    const ScopedEnv data("CORVANTEL_DATA_DIR", dataA);
    Platform::ResetForTests();
    Platform::SetMachineIdPathForTests(machinePath);
    const std::string id = Platform::deviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32U);
    EXPECT_TRUE(IsLowerHex(id)) << id;
    EXPECT_EQ(ReadFile(fs::path(dataA) / "device-id"), id + "\n");

    Platform::ResetForTests();
    Platform::SetMachineIdPathForTests(machinePath);
    EXPECT_EQ(Platform::deviceUniqueIdentifier(), id) << "the stored id is reused";

    // Another data directory holds another id, which shows that the id comes from the stored file.
    // This directory is not emptied between rounds, so the second round reads back what the first
    // stored there.
    const ScopedEnv other("CORVANTEL_DATA_DIR", dataB);
    Platform::ResetForTests();
    Platform::SetMachineIdPathForTests(machinePath);
    EXPECT_NE(Platform::deviceUniqueIdentifier(), id);
  }
}

TEST(SipHash, MatchesTheReferenceVectors) {
  // The key is the bytes 0 to 15 and the message the bytes 0 to 14, the inputs of the published
  // SipHash vectors.
  engine::SipHash::Key key{};
  for (std::size_t i = 0; i < key.size(); ++i)
    key[i] = static_cast<std::uint8_t>(i);
  std::string message;
  // Appended one by one because the message begins with a zero byte, at which a string made from a
  // plain literal would end.
  for (char c = 0; c < 15; ++c)
    message.push_back(c);

  EXPECT_EQ(engine::SipHash::Hash64(key, ""), 0x726fdb47dd0e0e31ULL);
  EXPECT_EQ(engine::SipHash::Hash64(key, message), 0xa129ca6149be45e5ULL);
  const std::array<std::uint8_t, 16> empty128 = {0xa3, 0x81, 0x7f, 0x04, 0xba, 0x25, 0xa8, 0xe6,
                                                 0x6d, 0xf6, 0x72, 0x14, 0xc7, 0x55, 0x02, 0x93};
  EXPECT_EQ(engine::SipHash::Hash128(key, ""), empty128);
}

TEST_F(PlatformTest, ScreenSystemAndQualityAreMutableAndReset) {
  engine::Screen& screen = Platform::screen();
  EXPECT_EQ(screen.orientation, engine::ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(screen.width, 1280);
  EXPECT_EQ(screen.height, 720);
  EXPECT_EQ(screen.refreshRate, 60);

  // Changed through the reference and then read through a new call, which shows that both reach
  // the same object.
  screen.orientation = engine::ScreenOrientation::AutoRotation;
  screen.autorotateToPortrait = true;
  Platform::systemInfo().graphicsShaderLevel = 35;
  Platform::qualityLevel() = 5;
  EXPECT_EQ(Platform::screen().orientation, engine::ScreenOrientation::AutoRotation);
  EXPECT_TRUE(Platform::screen().autorotateToPortrait);
  EXPECT_EQ(Platform::systemInfo().graphicsShaderLevel, 35);
  EXPECT_EQ(Platform::qualityLevel(), 5);
  EXPECT_EQ(Platform::qualityLevelNames().size(), 6U);

  Platform::ResetForTests();
  EXPECT_EQ(Platform::screen().orientation, engine::ScreenOrientation::LandscapeLeft);
  EXPECT_FALSE(Platform::screen().autorotateToPortrait);
  // Only shows that the test's value is gone; the level after a reset is not fixed here.
  EXPECT_NE(Platform::systemInfo().graphicsShaderLevel, 35);
}

TEST_F(PlatformTest, SystemInfoReadsTheMachine) {
  long long memTotalKb = 0;
  std::ifstream meminfo("/proc/meminfo");
  // Reads word by word until the label; the next word is the amount in kB.
  for (std::string label; meminfo >> label;) {
    if (label == "MemTotal:") {
      meminfo >> memTotalKb;
      break;
    }
  }
  ASSERT_GT(memTotalKb, 0);
  // Dividing by 1024 gives MB, so 16000000 kB is 15625. The margin of 1 allows for rounding to a
  // whole number.
  EXPECT_NEAR(Platform::systemInfo().systemMemorySize, static_cast<double>(memTotalKb) / 1024.0,
              1.0);
  EXPECT_EQ(Platform::systemInfo().processorCount,
            static_cast<int>(std::thread::hardware_concurrency()));
}

TEST_F(PlatformTest, OpenUrlAcceptsOnlyWebAndMailLinks) {
  std::vector<std::string> opened;
  // The hook takes the place of the real opener, so no browser starts and the test sees exactly
  // which links got through.
  Platform::SetOpenUrlHookForTests([&opened](const std::string& url) { opened.push_back(url); });
  struct Case {
    const char* url;
    bool accepted;
  };
  // Schemes match in any case, but a web link needs something after the slashes. Spaces and line
  // breaks are refused, as is text such as "--help", which an opener would read as an option.
  const Case cases[] = {
      {"https://example.com/store?id=1&ref=menu", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"mailto:support@example.com?subject=Oi", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {"example.com", false},
      {"", false},
      {"https://", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--new-window", false},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    // Each row checks for its own refusal, so messages from earlier rows have to go.
    log_.Clear();
    EXPECT_EQ(Platform::OpenURL(c.url), c.accepted) << c.url;
    EXPECT_EQ(log_.Contains(engine::LogLevel::kError, "refused"), !c.accepted) << c.url;
    if (c.accepted) expected.emplace_back(c.url);
  }
  // Accepted links arrive unchanged and in order; the one in capitals is not rewritten.
  EXPECT_EQ(opened, expected);
}

TEST_F(PlatformTest, OpenUrlPassesTheUrlAsOneArgumentWithoutAShell) {
  // A stand-in xdg-open first on PATH records the arguments it was given.
  const fs::path bin = tmp_.path() / "bin";
  fs::create_directories(bin);
  const fs::path record = tmp_.path() / "args";
  {
    std::ofstream script(bin / "xdg-open");
    // The script writes the argument count and the first argument to a side file and renames it at
    // the end, so the loop below can never find a half-written record.
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << record.string() << ".part\"\n"
           << "mv \"" << record.string() << ".part\" \"" << record.string() << "\"\n";
  }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const char* oldPath = std::getenv("PATH");
  // The test's directory comes first so that its script is found, and the old path stays because
  // the script itself needs mv.
  const ScopedEnv path("PATH", bin.string() + ":" + (oldPath != nullptr ? oldPath : "/usr/bin"));

  // A shell would run the $( ) and backtick parts and split at the semicolon and ampersand; passed
  // as one plain argument, they stay text.
  const std::string url = "https://example.com/?q=$(touch${IFS}pwned);x=`id`&y='1'";
  ASSERT_TRUE(Platform::OpenURL(url));
  // OpenURL may return before the script has finished, so wait up to 500 times 10 ms, or 5
  // seconds.
  for (int i = 0; i < 500 && !fs::exists(record); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(ReadFile(record), "1\n" + url + "\n");
  // This file would appear if a shell had expanded the link.
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST_F(PlatformTest, OpenUrlReportsAMissingOpener) {
  // The directory does not exist, so no opener can be found.
  const ScopedEnv path("PATH", (tmp_.path() / "empty").string());
  EXPECT_FALSE(Platform::OpenURL("https://example.com"));
  EXPECT_TRUE(log_.Contains(engine::LogLevel::kError, "could not start xdg-open"));
}

TEST(ShaderGlobals, KeywordsAndTexturesAreGlobalByName) {
  engine::ShaderGlobals::ResetForTests();
  engine::ShaderGlobals::EnableKeyword("GLOBALREFLECTION_ON");
  engine::ShaderGlobals::EnableKeyword("DISABLEBAKE_ON");
  // Enabled twice but listed once below, and disabling a keyword that was never on changes
  // nothing.
  engine::ShaderGlobals::EnableKeyword("DISABLEBAKE_ON");
  engine::ShaderGlobals::DisableKeyword("GLOBALREFLECTION_ON");
  engine::ShaderGlobals::DisableKeyword("NEVER_ENABLED");
  EXPECT_FALSE(engine::ShaderGlobals::IsKeywordEnabled("GLOBALREFLECTION_ON"));
  EXPECT_TRUE(engine::ShaderGlobals::IsKeywordEnabled("DISABLEBAKE_ON"));
  EXPECT_EQ(engine::ShaderGlobals::EnabledKeywords(), std::vector<std::string>{"DISABLEBAKE_ON"});

  engine::ShaderGlobals::SetGlobalTexture("_ReflectionTex", "city-probe");
  // The second value replaces the first under the same name.
  engine::ShaderGlobals::SetGlobalTexture("_ReflectionTex", "menu-probe");
  EXPECT_EQ(engine::ShaderGlobals::GetGlobalTexture("_ReflectionTex"), "menu-probe");
  engine::ShaderGlobals::SetGlobalTexture("_ReflectionTex", "");
  EXPECT_EQ(engine::ShaderGlobals::GetGlobalTexture("_ReflectionTex"), std::nullopt);
  engine::ShaderGlobals::ResetForTests();
  EXPECT_TRUE(engine::ShaderGlobals::EnabledKeywords().empty());
}

}  // namespace

namespace {

// What drivers say becomes the automatic level's inputs: the API version as the shader level,
// reported memory as is, and for a software rasteriser the estimate whatever it reports.
TEST(PlatformGraphics, TheRenderersStringsAndMemoryBecomeTheSystemInfo) {
  struct Case {
    const char* renderer;
    const char* version;
    int memoryMb;
    int expectMemory;
    int expectLevel;
    bool software;
  };
  // The level is the major version times ten plus the minor: 4.6 gives 46, ES 3.2 gives 32. Memory
  // of -1 means not reported and falls back to 1024. Software renderers get 256 and level 20 even
  // when they report 24000 and version 4.5.
  const Case cases[] = {
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", "4.6.0 NVIDIA 525.147.05", 12288, 12288, 46, false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)",
       "4.6 (Core Profile) Mesa 22.3.6", -1, 1024, 46, false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "OpenGL ES 3.2 Mesa 22.3.6", 3072, 3072, 32,
       false},
      {"llvmpipe (LLVM 15.0.6, 256 bits)", "4.5 (Core Profile) Mesa 22.3.6", 24000, 256, 20, true},
      {"softpipe", "3.3 (Core Profile) Mesa 22.3.6", -1, 256, 20, true},
      {"", "", -1, 1024, 45, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renderer);
    // This test has no fixture, so it resets before each row and once more at the end.
    engine::Platform::ResetForTests();
    // Taken before the device is set, so the last check can show that main memory is left alone.
    const int memory = engine::Platform::systemInfo().systemMemorySize;
    engine::Platform::SetGraphicsDevice(c.renderer, c.version, c.memoryMb);
    const engine::SystemInfo& info = engine::Platform::systemInfo();
    EXPECT_EQ(info.graphicsMemorySize, c.expectMemory);
    EXPECT_EQ(info.graphicsShaderLevel, c.expectLevel);
    EXPECT_EQ(info.graphicsSoftware, c.software);
    EXPECT_EQ(info.graphicsDeviceName, c.renderer);
    EXPECT_EQ(info.systemMemorySize, memory) << "the OS's figures stay";
  }
  engine::Platform::ResetForTests();
}

}  // namespace
