/*
 * Looks words up with `GetMeaning` in a small database built by hand. The text is lower-cased, its
 * entry is searched for the first meaning in the target language, and a miss gives the lower-cased
 * text back. A hit in a right-to-left language goes through `ArabicFixer` before it is returned.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "game/i18n/ArabicFixer.h"
#include "game/i18n/LanguageDatabase.h"
#include "game/i18n/LanguageManager.h"
#include "tests/support/EngineFixture.h"

namespace {

using game::Languages;

class LanguageManagerTest : public testing_support::EngineTest {
 protected:
  LanguageManagerTest() {
    manager = &engine::GameObject::Create("LanguageManager").AddComponent<game::LanguageManager>();
    auto db = std::make_shared<game::LanguageDatabase>();
    db->database.push_back(game::Word{
        "hello",
        {{Languages::French, "bonjour"},
         {Languages::French, "salut"},  // a second one into the same language is never found
         {Languages::Urdu, "ہیلو دوست 2"},
         {Languages::English, "ہیلو دوست 2"},
         {Languages::Arabic, "مرحبا\nبكم"}}});
    db->database.push_back(game::Word{"Car", {{Languages::French, "voiture"}}});
    manager->SetDatabase(db);
  }
  game::LanguageManager* manager = nullptr;
};

TEST_F(LanguageManagerTest, FindsTheLowerCasedWordOrGivesItBackLowerCased) {
  struct Case {
    const char* text;
    Languages target;
    std::string meaning;
  };
  // The accented and Cyrillic rows need lower-casing by character, not by byte, because each of
  // those letters takes two bytes in UTF-8.
  const Case cases[] = {
      {"Hello", Languages::French, "bonjour"},
      {"Hello", Languages::German, "hello"},
      {"Car", Languages::French, "car"},  // stored with a capital: never found
      {"Ça Roule ÀÉÎ", Languages::French, "ça roule àéî"},
      {"ПРИВЕТ", Languages::Russian, "привет"},
      {"Hello", Languages::English, "ہیلو دوست 2"},  // as stored: English is left to right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(manager->GetMeaning(c.text, c.target), c.meaning);
  }
  EXPECT_EQ(game::LanguageManager::instance(), manager);
}

TEST_F(LanguageManagerTest, RightToLeftMeaningsComeBackShaped) {
  const std::string urdu = manager->GetMeaning("HELLO", Languages::Urdu);
  EXPECT_EQ(urdu, game::ArabicFixer::Fix("ہیلو دوست 2"));
  // Guards the check above, which would also hold if `Fix` returned its input unchanged.
  EXPECT_NE(urdu, "ہیلو دوست 2");
  const std::string arabic = manager->GetMeaning("hello", Languages::Arabic);
  // The stored meaning has a line break; each line is shaped by itself, so the first line stays on
  // top.
  EXPECT_EQ(arabic, game::ArabicFixer::Fix("مرحبا") + "\n" + game::ArabicFixer::Fix("بكم"));
  EXPECT_EQ(game::LanguageManager::ArabicTranslation("abc", Languages::Hindi), "abc");
}

TEST_F(LanguageManagerTest, LoadsTheGameDatabaseOnFirstUse) {
  // This second manager gets no `SetDatabase` call, so the lookup itself has to load a database.
  auto& fresh = engine::GameObject::Create("Other").AddComponent<game::LanguageManager>();
  EXPECT_EQ(fresh.GetMeaning("Hello", Languages::French), "bonjour");
  EXPECT_EQ(fresh.Database(), fresh.Database()) << "loaded once and kept";
}

}  // namespace
