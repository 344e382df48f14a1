/*
 * Drives the LanguageTest scene as a user would: pick a language, type a word, press the button,
 * read the label. The build list is registered before the scene is loaded by name, and one frame
 * runs before the panel is searched for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/BuildList.h"
#include "engine/core/Objects.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/i18n/ArabicFixer.h"
#include "game/i18n/LanguageTestPanel.h"
#include "game/i18n/Languages.h"
#include "tests/support/EngineFixture.h"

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
  // The order of the options matters: the cases below cast a language to its number and use that
  // as the dropdown value, so the names must stand in enum order.
  EXPECT_EQ(shown,
            std::vector<std::string>(game::LanguageNames().begin(), game::LanguageNames().end()));

  struct Case {
    Languages language;
    const char* typed;
    std::string label;
  };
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

}  // namespace
