/*
 * Exercises finding and loading assets by name against a temporary content folder. The fixture
 * points an environment variable at that folder and captures the log, so a test writes files under
 * assets, asks Resources for them, then checks the result together with the logged message. The
 * failed loads here give an empty optional and a log entry rather than an exception.
 */
#include "engine/core/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "tests/engine/core/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Resources;
namespace fs = std::filesystem;

// price defaults to a non-zero value, so a key missing from the file can be told from a zeroed
// member.
struct Tier {
  std::string name;
  int price = 100;
  std::vector<float> grip;
  static constexpr auto Fields() {
    return std::tuple{engine::Field("name", &Tier::name), engine::Field("price", &Tier::price),
                      engine::Field("grip", &Tier::grip)};
  }
};

class ResourcesTest : public ::testing::Test {
 protected:
  // An ofstream does not create folders, so the parents are made first. Binary mode keeps the
  // bytes as given, and the temporary stream closes at the end of its statement, so the file is
  // complete on return.
  void Write(const std::string& relative, const std::string& contents) const {
    const fs::path path = content_.path() / "assets" / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
  }

  // The order of these members matters: env_ uses content_ in its initializer, so content_ must be
  // declared first. Destruction runs in reverse, so env_ is gone before the folder object is.
  testing_support::TempDir content_;
  testing_support::ScopedEnv env_{"CORVANTEL_CONTENT_DIR", content_.str()};
  engine::LogCapture log_;
};

TEST_F(ResourcesTest, NamesResolveUnderAssetsWithAnySingleExtension) {
  Write("LanguageDB/LanguageDatabase.json", R"({"lang":"pt"})");
  Write("Notes/readme.txt", "hello");
  Write("Notes/archive.tar.gz", "packed");
  Write("Data/both.txt", "text");
  Write("Data/both.json", "[1]");

  EXPECT_EQ(Resources::LoadText("LanguageDB/LanguageDatabase"), R"({"lang":"pt"})");
  EXPECT_EQ(Resources::LoadText("Notes/readme"), "hello");
  EXPECT_EQ(Resources::LoadText("Data/both"), "[1]") << "JSON wins over other extensions";
  // Just one extension is supplied by the lookup, so archive.tar.gz does not answer to
  // Notes/archive. A name that already carries its extension is not found either, nor is a folder.
  EXPECT_FALSE(Resources::Exists("Notes/archive"));
  EXPECT_FALSE(Resources::Exists("Notes/readme.txt"));
  EXPECT_FALSE(Resources::Exists("Notes"));
  EXPECT_EQ(Resources::LoadText("Missing/thing"), std::nullopt);
  // A missing asset is only a warning, while one that exists but cannot be used is logged as an
  // error.
  EXPECT_TRUE(log_.Contains(engine::LogLevel::kWarning, "\"Missing/thing\" not found"));
  EXPECT_EQ(Resources::ContentRoot(), content_.str());
  EXPECT_EQ(Resources::LoadJson("LanguageDB/LanguageDatabase")->at("lang"), "pt");
}

TEST_F(ResourcesTest, RecordsLoadWithDefaultsAndBadAssetsAreLogged) {
  Write("Tiers/basic.json", R"({"name":"Basic","grip":[0.9,0.85]})");
  Write("Tiers/broken.json", R"({"name":"Basic",)");
  Write("Tiers/wrong.json", R"({"price":"cheap"})");

  const std::optional<Tier> tier = Resources::Load<Tier>("Tiers/basic");
  ASSERT_TRUE(tier.has_value());
  EXPECT_EQ(tier->name, "Basic");
  EXPECT_EQ(tier->price, 100);
  EXPECT_EQ(tier->grip, (std::vector<float>{0.9F, 0.85F}));

  // The two files fail at different stages: broken.json does not parse, while wrong.json is valid
  // JSON with a string where price needs a number. Both give nullopt, and only the log tells them
  // apart.
  EXPECT_EQ(Resources::Load<Tier>("Tiers/broken"), std::nullopt);
  EXPECT_TRUE(log_.Contains(engine::LogLevel::kError, "\"Tiers/broken\" is not valid JSON"));
  EXPECT_EQ(Resources::Load<Tier>("Tiers/wrong"), std::nullopt);
  EXPECT_TRUE(log_.Contains(engine::LogLevel::kError, "record key \"price\""));
}

TEST_F(ResourcesTest, AssetsOverTheSizeCapAreRefusedBeforeTheyAreRead) {
  // resize_file needs an existing file, so one byte is written before it is extended to one byte
  // past the cap.
  Write("Big.json", "[");
  // Sparse: the size is refused from the file's length alone, never read or held in memory.
  fs::resize_file(content_.path() / "assets" / "Big.json", Resources::kMaxAssetBytes + 1);
  EXPECT_FALSE(Resources::LoadText("Big").has_value());
  EXPECT_FALSE(Resources::LoadJson("Big").has_value());
  EXPECT_TRUE(log_.Contains(engine::LogLevel::kError, "larger than 64 MB"));

  // At 200000 bytes this is well under the size cap, so it is the nesting limit that refuses it.
  // LoadJson logs that failure and returns empty instead of letting the exception out.
  Write("Deep.json", std::string(100000, '[') + std::string(100000, ']'));
  EXPECT_FALSE(Resources::LoadJson("Deep").has_value());
  EXPECT_TRUE(log_.Contains("nested deeper than"));
}

TEST_F(ResourcesTest, NamesThatCouldLeaveTheAssetsFolderAreRefused) {
  Write("inside.json", "{}");
  // Sits one level above assets, so "../secret" would reach a real file if it were followed. The
  // refusal then can't be mistaken for a file that is merely absent.
  std::ofstream(content_.path() / "secret.json") << "{}";
  for (const char* name : {"../secret", "Sub/../../secret", "/etc/passwd", "", "..\\secret"}) {
    // Without this, the message logged for an earlier name would satisfy the check for the current
    // one.
    log_.Clear();
    EXPECT_EQ(Resources::LoadText(name), std::nullopt) << name;
    EXPECT_TRUE(log_.Contains(engine::LogLevel::kError, "refused asset name")) << name;
  }
  EXPECT_TRUE(Resources::Exists("inside"));
}

TEST_F(ResourcesTest, ContentFoldersAreSearchedInOrder) {
  const std::vector<fs::path> roots = Resources::SearchRoots();
  ASSERT_EQ(roots.size(), 4U);
  EXPECT_EQ(roots.front(), content_.path());
  // The source tree's content folder (__FILE__ may be relative to the build folder when the
  // compiler cache rewrites paths, so it is recognised by what it holds).
  EXPECT_EQ(roots.back().filename(), "content");
  EXPECT_TRUE(
      fs::is_regular_file(roots.back() / "assets" / "LanguageDB" / "LanguageDatabase.json"));
  EXPECT_EQ(roots[1].filename(), "content");
  EXPECT_EQ(roots[1].parent_path().filename(), "corvantel");

  // Unsetting the variable drops the first root and leaves three, which also shows that the roots
  // are worked out on each call rather than kept from the first.
  const testing_support::ScopedEnv unset("CORVANTEL_CONTENT_DIR", std::nullopt);
  EXPECT_EQ(Resources::SearchRoots().size(), 3U);
  EXPECT_FALSE(Resources::Exists("inside"));
}

}  // namespace
