/*
 * Drives the language test scene through its real panel: a word is typed, a language picked, the
 * button clicked, and the label read back. One test covers lookups with the game's own content;
 * the other points the content folder at a temporary one holding an oversized database and checks
 * the message and the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/BuildList.h"
#include "engine/core/Objects.h"
#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/i18n/ArabicFixer.h"
#include "game/i18n/LanguageTestPanel.h"
#include "game/i18n/Languages.h"
#include "tests/engine/core/ScopedEnv.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace {

using game::Languages;

class LanguageTestSceneTest : public testing_support::EngineTest {};

TEST_F(LanguageTestSceneTest, ThePanelLooksUpTheTypedWordInThePickedLanguage) {
  content::RegisterBuildList();
  engine().LoadFirstScene("LanguageTest");
  Step();
  auto* panel = engine::FindObjectOfType<game::LanguageTestPanel>();
  ASSERT_NE(panel, nullptr);
  engine::Dropdown& dropdown = *panel->dropdown;
  std::vector<std::string> shown;
  for (const auto& option : dropdown.options())
    shown.push_back(option.text);
  // The options must keep the order of LanguageNames(), because the cases below pick a language by
  // casting its enum value to a dropdown index.
  EXPECT_EQ(shown,
            std::vector<std::string>(game::LanguageNames().begin(), game::LanguageNames().end()));

  struct Case {
    Languages language;
    const char* typed;
    std::string label;
  };
  // "HELLO" finds the same entry as "Hello", so case doesn't matter, and a word with no entry
  // comes back in lower case.
  const Case cases[] = {
      {Languages::French, "Hello", "bonjour"},
      {Languages::German, "Hello", "hello"},
      {Languages::Arabic, "HELLO", game::ArabicFixer::Fix("مرحبا")},
      {Languages::Portuguese, "Unknown Word", "unknown word"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    dropdown.SetValue(static_cast<int>(c.language));
    panel->input->SetText(c.typed);
    panel->button->Click();
    EXPECT_EQ(panel->label->text(), c.label);
  }
}

TEST_F(LanguageTestSceneTest, AnOversizedDatabaseIsRefusedOnceAndThePlayerIsTold) {
  // A sparse file: as large as a runaway export, without taking the disk.
  const testing_support::TempDir content;
  // Set before the scene loads, so that the panel's lookup reads this folder.
  const testing_support::ScopedEnv env("CORVANTEL_CONTENT_DIR", content.str());
  const std::filesystem::path db =
      content.path() / "assets" / "LanguageDB" / "LanguageDatabase.json";
  std::filesystem::create_directories(db.parent_path());
  std::ofstream(db, std::ios::binary) << "{";
  // One byte over the limit is the smallest size that must be refused.
  std::filesystem::resize_file(db, engine::Resources::kMaxAssetBytes + 1);

  content::RegisterBuildList();
  engine().LoadFirstScene("LanguageTest");
  Step();
  auto* panel = engine::FindObjectOfType<game::LanguageTestPanel>();
  ASSERT_NE(panel, nullptr);
  panel->input->SetText("Hello");
  // Each press must show the message, yet the log gains one line in total.
  for (int press = 0; press < 3; ++press) {
    panel->button->Click();
    EXPECT_EQ(panel->label->text(), game::LanguageTestPanel::kNoDatabaseText);
  }
  EXPECT_EQ(log().Count("larger than 64 MB"), 1);
}

}  // namespace
