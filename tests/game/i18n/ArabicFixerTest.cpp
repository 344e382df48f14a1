#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "game/i18n/ArabicFixer.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace {

constexpr const char* kFriBidi = "/usr/bin/fribidi";

// FriBidi's own command-line tool on `text`: right-to-left base direction, marks after their
// base letter, no padding. Its lam-alef filler (U+FEFF) is dropped, as the game's renderer
// does not draw it either.
std::string FriBidiTool(const std::string& text) {
  const testing_support::TempDir dir;
  const std::string input = dir.str() + "/line.txt";
  std::ofstream(input) << text << '\n';
  const std::string command =
      std::string(kFriBidi) + " --nopad --rtl --reordernsm --charset UTF-8 '" + input + "'";
  std::string out = testing_support::RunCommand(command, false).output;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  const std::string filler = "\xEF\xBB\xBF";
  for (std::size_t at = out.find(filler); at != std::string::npos; at = out.find(filler))
    out.erase(at, filler.size());
  return out;
}

bool HaveFriBidiTool() {
  return std::ifstream(kFriBidi).good();
}

struct Sentence {
  const char* text;      // as written: diacritics, Western digits
  const char* prepared;  // the same without diacritics and with Eastern Arabic digits
};

const Sentence kSentences[] = {
    {"وُلِدَ فِي عَامِ 1990 فِي القَاهِرَةِ", "ولد في عام ١٩٩٠ في القاهرة"},
    {"السَّلَامُ عَلَيْكُمْ 25 مرة", "السلام عليكم ٢٥ مرة"},
    {"لا أعلم، الساعة 10:30", "لا أعلم، الساعة ١٠:٣٠"},
    {"میرے پاس 3 گاڑیاں ہیں", "میرے پاس ٣ گاڑیاں ہیں"},
    {"پاکستان 14 اگست 1947 کو بَنا", "پاکستان ١٤ اگست ١٩٤٧ کو بنا"},
    {"سيارة GT رقم 7", "سيارة GT رقم ٧"},
};

TEST(ArabicFixer, ShapesLikeFriBidisOwnTool) {
  if (!HaveFriBidiTool()) GTEST_SKIP() << "fribidi (libfribidi-bin) is not installed";
  for (const Sentence& s : kSentences) {
    SCOPED_TRACE(s.text);
    const std::string shown = game::ArabicFixer::Fix(s.text, true, false);
    EXPECT_EQ(shown, FriBidiTool(s.text)) << "diacritics shown, Western digits";
    EXPECT_NE(shown, s.text) << "reordered into presentation forms";
    EXPECT_EQ(game::ArabicFixer::Fix(s.text), FriBidiTool(s.prepared))
        << "the defaults: diacritics dropped, Eastern Arabic digits";
  }
  const std::string twoLines = std::string(kSentences[0].text) + "\n" + kSentences[3].text;
  EXPECT_EQ(game::ArabicFixer::Fix(twoLines, true, false), FriBidiTool(twoLines));
}

TEST(ArabicFixer, ShapesLineByLineAndKeepsTheLineBreaks) {
  const std::string first = "مرحبا بكم";
  const std::string second = "في اللعبة 2";
  const std::string fixed = game::ArabicFixer::Fix(first + "\n" + second);
  EXPECT_EQ(fixed, game::ArabicFixer::Fix(first) + "\n" + game::ArabicFixer::Fix(second));
  EXPECT_EQ(fixed.find('2'), std::string::npos);
  EXPECT_NE(fixed.find("\xD9\xA2"), std::string::npos) << "2 as U+0662";
  EXPECT_EQ(game::ArabicFixer::Fix(""), "");
  EXPECT_EQ(game::ArabicFixer::Fix("\n\n"), "\n\n");
  EXPECT_EQ(game::ArabicFixer::Fix("abc 12", true, false), "abc 12")
      << "Latin text keeps its order";
}

TEST(ArabicFixer, MalformedUtf8BecomesReplacementCharacters) {
  const std::string replacement = "\xEF\xBF\xBD";
  // A sequence cut off at the end of the line must not pull in bytes that are not there.
  const std::string cut = game::ArabicFixer::Fix("abc\xE3", true, false);
  EXPECT_EQ(cut, replacement + "abc");
  const std::string bad = game::ArabicFixer::Fix("\xC3x\xFF", true, false);
  EXPECT_EQ(bad, replacement + "x" + replacement) << "the letter after a bad lead byte stays";
  EXPECT_EQ(game::ArabicFixer::Fix("\xFF", true, false), replacement);
}

}  // namespace
