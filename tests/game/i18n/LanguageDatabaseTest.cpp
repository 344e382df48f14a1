/*
 * Exercises the word list behind the translations: adding and removing words, starting a run, and
 * reading the stored JSON. `data` (the words), `database` (their translated entries) and
 * `successfullDownloaded` (the count of finished words) have to agree, so several tests set these
 * public fields to a chosen state and then make one call. Messages are checked through the
 * fixture's log, which the loops clear for each case so that an earlier message cannot satisfy a
 * later check.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Record.h"
#include "game/i18n/LanguageDatabase.h"
#include "tests/support/EngineFixture.h"

namespace {

using game::LanguageData;
using game::LanguageDatabase;
using game::Word;

class LanguageDatabaseTest : public testing_support::EngineTest {};

// Reduces the list to its words in stored order, so one comparison covers order, duplicates and
// length.
std::vector<std::string> WordsOf(const LanguageDatabase& db) {
  std::vector<std::string> out;
  for (const LanguageData& d : db.data)
    out.push_back(d.word);
  return out;
}

TEST_F(LanguageDatabaseTest, AddMovesAnExistingWordToTheEndWithItsNewBitSet) {
  LanguageDatabase db;
  db.Add({"hello", 8});
  db.Add({"car", 8});
  // The list holds one "hello" at a time: the first entry goes and the new one lands after "car",
  // with 2056 (2048 + 8) as its bit set.
  db.Add({"hello", 2056});
  EXPECT_EQ(WordsOf(db), (std::vector<std::string>{"car", "hello"}));
  EXPECT_EQ(db.data.back().translatedTo, 2056);
  db.Add({"Car", 1});  // case-sensitive: a different word
  EXPECT_EQ(WordsOf(db), (std::vector<std::string>{"car", "hello", "Car"}));
  EXPECT_EQ(&db.GetList(), &db.data) << "the list itself, not a copy";
  EXPECT_EQ(&db.GetDB(), &db.database);
}

TEST_F(LanguageDatabaseTest, RemoveKeepsTheListsAndTheCounterInStep) {
  struct Case {
    const char* name;
    int words;       // entries of data
    int translated;  // entries of database
    int counter;     // successfullDownloaded before
    int index;
    int wordsAfter;
    int translatedAfter;
    int counterAfter;
  };
  // In the first row a single word is left, and the entries and the counter go from 2 to 0
  // although one word was removed. In the second row all three drop by one, from 3 to 2.
  const Case cases[] = {
      {"index 0 of two words leaves one and resets", 2, 2, 2, 0, 1, 0, 0},
      {"middle of three finished words", 3, 3, 3, 1, 2, 2, 2},
      {"beyond both lists only logs", 2, 1, 1, 5, 2, 1, 1},
      // A word whose run failed has an entry but no count; the counter must not go below 0.
      {"entry of a failed run", 3, 1, 0, 0, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LanguageDatabase db;
    for (int i = 0; i < c.words; ++i)
      db.data.push_back({"w" + std::to_string(i), 8});
    for (int i = 0; i < c.translated; ++i)
      db.database.push_back(Word{"w" + std::to_string(i), {}});
    db.successfullDownloaded = c.counter;
    log().Clear();
    db.Remove(c.index);
    EXPECT_TRUE(log().Contains(std::to_string(c.index)));
    EXPECT_EQ(static_cast<int>(db.data.size()), c.wordsAfter);
    EXPECT_EQ(static_cast<int>(db.database.size()), c.translatedAfter);
    EXPECT_EQ(db.successfullDownloaded, c.counterAfter);
  }
  LanguageDatabase db;
  // A negative index throws, unlike one past the end, which leaves the lists as they are.
  EXPECT_THROW(db.Remove(-1), std::out_of_range);
}

TEST_F(LanguageDatabaseTest, TranslateWithNothingLeftCallsTheCallbackAtOnce) {
  LanguageDatabase db;
  int calls = 0;
  db.Translate([&calls] { ++calls; });
  EXPECT_EQ(calls, 1);
  db.data.push_back({"hello", 0});
  // The counter decides what is left: one word with the counter at 1 is a finished list, even
  // though `database` has no entry for it.
  db.successfullDownloaded = 1;
  db.Translate([&calls] { ++calls; });
  EXPECT_EQ(calls, 2);
  db.Translate();  // no callback: nothing happens
  EXPECT_TRUE(db.database.empty());
}

TEST_F(LanguageDatabaseTest, TranslateWithoutATranslatorInTheSceneFails) {
  LanguageDatabase db;
  db.data.push_back({"hello", 8});
  EXPECT_THROW(db.Translate(), std::runtime_error);
  db.successfullDownloaded = -1;  // damaged
  // The counter is checked before the translator is looked up, so this throws a different
  // exception although the scene still has no translator.
  EXPECT_THROW(db.Translate(), std::out_of_range);
}

TEST_F(LanguageDatabaseTest, ReadsTheStoredAssetAndEmptiesBothListsWhenOneIsMissing) {
  // Languages are stored as the numbers of the enum: `country` 5 reads back as French and
  // `sourceLanguage` 11 as Portuguese.
  const engine::Json stored = engine::ParseJsonText(
      R"({"data":[{"word":"hello","translatedTo":2056}],)"
      R"("database":[{"word":"hello","wordTranslation":[{"country":5,"meaning":"bonjour"}]}],)"
      R"("successfullDownloaded":1,"sourceLanguage":11})");
  const LanguageDatabase db = LanguageDatabase::FromJson(stored);
  ASSERT_EQ(db.data.size(), 1U);
  EXPECT_EQ(db.data[0].translatedTo, 2056);
  ASSERT_EQ(db.database.size(), 1U);
  EXPECT_EQ(db.database[0].wordTranslation[0].country, game::Languages::French);
  EXPECT_EQ(db.sourceLanguage, game::Languages::Portuguese);
  EXPECT_EQ(engine::ToJson(db), stored) << "written back as it was read";
  EXPECT_FALSE(log().Contains("data is Null"));

  // The `database` key is left out, then null, then both keys are left out. A word present in
  // `data` is dropped as well, so the two lists stay in step.
  for (const char* text : {R"({"data":[{"word":"hello"}],"successfullDownloaded":1})",
                           R"({"data":[{"word":"hello"}],"database":null})", R"({})"}) {
    SCOPED_TRACE(text);
    log().Clear();
    const LanguageDatabase partial = LanguageDatabase::FromJson(engine::ParseJsonText(text));
    EXPECT_TRUE(partial.data.empty());
    EXPECT_TRUE(partial.database.empty());
    EXPECT_TRUE(log().Contains("data is Null"));
  }
  // A wrong type is not treated like a missing list: a number for `data` raises an error instead
  // of giving empty lists.
  EXPECT_THROW(LanguageDatabase::FromJson(engine::ParseJsonText(R"({"data":5,"database":[]})")),
               engine::RecordError);
}

TEST_F(LanguageDatabaseTest, TheGameAssetLoadsThroughTheResourcesByName) {
  const auto db = LanguageDatabase::Load("LanguageDB/LanguageDatabase");
  ASSERT_NE(db, nullptr);
  EXPECT_FALSE(db->data.empty());
  // The game's asset has to be fully translated, with one entry for each word.
  EXPECT_EQ(db->database.size(), db->data.size());
  EXPECT_EQ(LanguageDatabase::Load("LanguageDB/Missing"), nullptr);
}

}  // namespace
