/*
 * Carries out whole translation runs against the fixture's local HTTP server and checks what was
 * sent, what was stored and how far the counter got. A run starts at the first unfinished word,
 * sends a request for each target language, adds each answer to the word's entry in `database`,
 * and counts the word once its targets are done. A failure ends the run without counting the word.
 * The run tests queue words, call `Translate` and step frames until the translator is idle; the
 * last two tests cover the choice of the service's base address.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/i18n/LanguageCodes.h"
#include "game/i18n/TranslateEndpoint.h"
#include "tests/game/i18n/TranslatorFixture.h"

namespace {

using game::LanguageCodes;
using game::Languages;
using i18n_testing::TranslatorTest;

// Shifts in 64 bits, since `Bit(40)` would be undefined for a 32-bit int.
constexpr std::int64_t Bit(int i) {
  return std::int64_t{1} << i;
}

TEST_F(TranslatorTest, TheBitSetGivesTheTargetsInValueOrder) {
  struct Case {
    std::int64_t bits;
    std::vector<std::string> sent;
    Languages last;  // country of the last translation stored
  };
  // Targets go out from the lowest bit up, however the set was put together: bits 15, 1 and 0 are
  // sent as ar (0), zh-CN (1) and ur (15).
  const Case cases[] = {
      {2056, {"en", "pt-BR"}, Languages::Portuguese},                       // bits 3 and 11
      {Bit(16) | Bit(40) | Bit(5), {"fr"}, Languages::French},              // only bits 0 to 15
      {Bit(15) | Bit(1) | Bit(0), {"ar", "zh-CN", "ur"}, Languages::Urdu},  // the table's ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    {
      // The server's handler fills `requests` on another thread, so clearing it takes the lock
      // too.
      const std::lock_guard lock(mutex);
      requests.clear();
    }
    db->database.clear();
    db->data.clear();
    // The counter must go back together with the lists: left at 1, it would make the next case's
    // single word look finished and nothing would be sent.
    db->successfullDownloaded = 0;
    AddWord("hello", c.bits);
    db->Translate();
    RunUntilIdle();
    EXPECT_EQ(TargetsSent(), c.sent);
    const game::Word* entry = Entry("hello");
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->wordTranslation.size(), c.sent.size());
    // The fake puts the target code in front of the word, so the text shows which request it came
    // from.
    EXPECT_EQ(entry->wordTranslation.back().meaning, c.sent.back() + ":hello");
    EXPECT_EQ(entry->wordTranslation.back().country, c.last);
    EXPECT_EQ(db->successfullDownloaded, 1);
  }
}

TEST_F(TranslatorTest, PortugueseSourceSendsItsNameAndEscapesTheWord) {
  db->sourceLanguage = Languages::Portuguese;
  AddWord("olá mundo&tl=xx", 2056);
  db->Translate();
  RunUntilIdle();
  const std::vector<i18n_testing::SeenRequest> seen = Requests();
  ASSERT_EQ(seen.size(), 2U);
  // The source goes out under its name with an underscore, the target under its code with a
  // hyphen. In the word, `&` becomes %26, `=` becomes %3D and the two UTF-8 bytes of `á` become
  // %C3%A1.
  EXPECT_EQ(seen[0].target,
            "/translate_a/single?client=gtx&sl=pt_BR&tl=en&dt=t&q=ol%C3%A1%20mundo%26tl%3Dxx");
  EXPECT_EQ(seen[1].sl, "pt_BR");
  EXPECT_EQ(seen[1].tl, "pt-BR");
  EXPECT_EQ(seen[1].q, "olá mundo&tl=xx") << "the word arrives whole, not as extra keys";
  EXPECT_EQ(translator->translatedText, "pt-BR:olá mundo&tl=xx");
  EXPECT_TRUE(log().Contains("Word : olá mundo&tl=xx"));
  EXPECT_TRUE(log().Contains("pt_BR : pt-BR:olá mundo&tl=xx"));
}

TEST_F(TranslatorTest, AnEmptyTargetListSendsNothingAndMovesOn) {
  AddWord("nothing", 0);
  AddWord("car", Bit(5));
  db->Translate();
  RunUntilIdle();
  EXPECT_EQ(TargetsSent(), (std::vector<std::string>{"fr"}));
  // A word without targets still gets an entry, though an empty one, and counts as finished;
  // otherwise the run would not reach "car".
  ASSERT_NE(Entry("nothing"), nullptr);
  EXPECT_TRUE(Entry("nothing")->wordTranslation.empty());
  EXPECT_EQ(db->successfullDownloaded, 2);
  // The separator is logged once per finished word, including the one that sent no request.
  EXPECT_EQ(log().Count("---------------------------------------------------------"), 2);
}

TEST_F(TranslatorTest, TheBarFillsAWordAtATimeAndTheRunEndsWithoutTheCallback) {
  AddWord("one", Bit(5));
  AddWord("two", Bit(6));
  AddWord("three", Bit(9));
  std::vector<std::string> labels;
  std::vector<float> fills;
  int callbacks = 0;
  db->Translate([&callbacks] { ++callbacks; });
  RunUntilIdle([&] {
    // Many frames pass without a change, so a label is recorded only when it is set and differs
    // from the last one. The fill is taken in the same frame to keep the pairs together.
    if (!label->text().empty() && (labels.empty() || labels.back() != label->text())) {
      labels.push_back(label->text());
      fills.push_back(image->fillAmount());
    }
  });
  EXPECT_EQ(labels, (std::vector<std::string>{"33.333336%", "66.66667%", "100%"}));
  ASSERT_EQ(fills.size(), 3U);
  EXPECT_FLOAT_EQ(fills[0], 1.0F / 3.0F);
  EXPECT_FLOAT_EQ(fills[1], 2.0F / 3.0F);
  EXPECT_FLOAT_EQ(fills[2], 1.0F);
  // The callback belongs to a call that finds nothing left to do; a run that translated words ends
  // without it.
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(TargetsSent(), (std::vector<std::string>{"fr", "de", "it"}));
  EXPECT_EQ(db->successfullDownloaded, 3);
}

TEST_F(TranslatorTest, AFailedRequestStopsTheRunAndTheNextRunRedoesTheWord) {
  AddWord("hello", Bit(0) | Bit(5) | Bit(6));
  AddWord("car", Bit(5));
  answer = [](const i18n_testing::SeenRequest& r) {
    return r.tl == "fr" ? std::pair<int, std::string>{503, "busy"} : DefaultAnswer(r);
  };
  db->Translate();
  RunUntilIdle();
  // The targets would be ar, fr and de. The 503 for fr stops the run before de and before the
  // second word.
  EXPECT_EQ(TargetsSent(), (std::vector<std::string>{"ar", "fr"}));
  ASSERT_NE(Entry("hello"), nullptr);
  // The Arabic answer that came before the failure stays in the entry, but the word is not
  // counted.
  ASSERT_EQ(Entry("hello")->wordTranslation.size(), 1U);
  EXPECT_EQ(Entry("hello")->wordTranslation[0].country, Languages::Arabic);
  EXPECT_EQ(db->successfullDownloaded, 0);
  EXPECT_EQ(label->text(), "") << "the progress display is not updated";

  answer = nullptr;
  // With the counter still at 0, this run starts again at "hello" and asks for all three targets.
  db->Translate();
  RunUntilIdle();
  EXPECT_EQ(db->database.size(), 2U) << "the old entry of hello is replaced";
  // Three and not four: the Arabic translation of the stopped run went away with the old entry.
  EXPECT_EQ(Entry("hello")->wordTranslation.size(), 3U);
  EXPECT_EQ(db->successfullDownloaded, 2);
}

TEST_F(TranslatorTest, AnAnswerWithoutTextStopsTheRunLikeAFailedRequest) {
  struct Case {
    const char* body;
    bool stored;
    const char* meaning;
  };
  // The translated text is the first element of the first segment, at [0][0][0]. A body without it
  // fails although the status is 200, while a number found there is stored as text.
  const Case cases[] = {
      {"<html>not json</html>", false, ""},
      {"[]", false, ""},
      {R"([[[null]]])", false, ""},
      {R"([[["first","a"],["second","b"]]])", true, "first"},  // first segment only
      {R"([[[42]]])", true, "42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    db->data.clear();
    db->database.clear();
    db->successfullDownloaded = 0;
    AddWord("hello", Bit(5));
    // The lambda stays in `answer` beyond this iteration, so it captures its own copy of the body.
    const std::string body = c.body;
    answer = [body](const i18n_testing::SeenRequest&) {
      return std::pair<int, std::string>{200, body};
    };
    db->Translate();
    RunUntilIdle();
    ASSERT_NE(Entry("hello"), nullptr);
    EXPECT_EQ(Entry("hello")->wordTranslation.size(), c.stored ? 1U : 0U);
    EXPECT_EQ(db->successfullDownloaded, c.stored ? 1 : 0);
    if (c.stored) {
      EXPECT_EQ(Entry("hello")->wordTranslation[0].meaning, c.meaning);
    }
  }
}

TEST_F(TranslatorTest, OneWordAtATimeAndOnlyIntoAnExistingEntry) {
  AddWord("hello", Bit(5));
  db->Translate();
  ASSERT_TRUE(translator->IsTranslating());
  // The translator is still busy with the run for "hello", so this direct call is logged and
  // dropped; de is absent from the targets below.
  translator->Translation(LanguageCodes::en, {LanguageCodes::de}, "hello");
  EXPECT_TRUE(log().Contains("refused"));
  RunUntilIdle();
  EXPECT_EQ(TargetsSent(), (std::vector<std::string>{"fr"}));
  // An answer for a word without an entry throws; no entry is made for it.
  EXPECT_THROW(translator->OnTranslatedWord(LanguageCodes::fr, "x", "unknown"), std::runtime_error);
}

TEST_F(TranslatorTest, ALongStretchOfWordsWithoutTargetsRunsInALoop) {
  // Each such word finishes at once and hands over the next: that must not nest deeper per word.
  constexpr int kWords = 5000;
  // The words w0 to w4999 are all different, so going past `Add` and its replacement of existing
  // words changes nothing.
  for (int i = 0; i < kWords; ++i)
    db->data.push_back({"w" + std::to_string(i), 0});
  AddWord("last", Bit(5));
  db->Translate();
  RunUntilIdle();
  EXPECT_EQ(db->successfullDownloaded, kWords + 1);
  // The one word with a target stands behind all the others, so its request shows that the run got
  // through them.
  EXPECT_EQ(TargetsSent(), (std::vector<std::string>{"fr"}));
  EXPECT_EQ(label->text(), "100%");
}

TEST(TranslateEndpoint, AcceptsHostsAndRefusesAnythingElse) {
  struct Case {
    const char* value;
    const char* base;  // nullptr: refused
  };
  // A bare host gets https, and a given http or https scheme is kept. A path, query, user part,
  // space or other scheme is refused, as is a scheme with no host after it.
  const Case cases[] = {
      {"translate.example.org", "https://translate.example.org"},
      {"https://translate.example.org", "https://translate.example.org"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"[::1]:9000", "https://[::1]:9000"},
      {"", nullptr},
      {"evil.example/x?", nullptr},
      {"user@host", nullptr},
      {"host name", nullptr},
      {"ftp://host", nullptr},
      {"http://", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const auto base = game::TranslateEndpoint::BaseFrom(c.value);
    if (c.base == nullptr) {
      EXPECT_FALSE(base.has_value());
    } else {
      EXPECT_EQ(base, std::string(c.base));
    }
  }
}

TEST(TranslateEndpoint, TheSettingsGiveTheHostUnlessAValidOverrideIsSet) {
  // This test has no fixture, so it holds its own engine, whose log is checked below.
  testing_support::HeadlessEngine host;
  // The environment belongs to the whole process: a value set outside must not take part here, and
  // the last line keeps this test's value from later ones.
  unsetenv(game::TranslateEndpoint::kHostVariable);
  EXPECT_EQ(game::TranslateEndpoint::Base(), "https://translate.googleapis.com");
  setenv(game::TranslateEndpoint::kHostVariable, "http://127.0.0.1:1", 1);
  EXPECT_EQ(game::TranslateEndpoint::Base(), "http://127.0.0.1:1");
  // An unusable override is not fatal: it is logged and the host from the settings is used.
  setenv(game::TranslateEndpoint::kHostVariable, "evil.example/steal?", 1);
  EXPECT_EQ(game::TranslateEndpoint::Base(), "https://translate.googleapis.com");
  EXPECT_TRUE(host.log().Contains("is not a host"));
  unsetenv(game::TranslateEndpoint::kHostVariable);
}

}  // namespace
