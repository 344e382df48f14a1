#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/data/Files.h"
#include "game/data/Utf16.h"
#include "tests/game/data/SaveFixture.h"

namespace game_data_tests {
namespace {

using game::Files;
using game::Utf16;

class ScrambleTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    SwitchDevice("abcde-and-more");
  }
};

TEST_F(ScrambleTest, KeyIsTheFirstFiveUnitsOfTheDeviceIdentifier) {
  Files::GenerateKeyword();
  EXPECT_EQ(Files::keyword(), u"abcde");
}

struct ScrambleCase {
  const char* label;
  std::string plain;
  std::string scrambled;
};

TEST_F(ScrambleTest, XorsEachUnitWithTheKeyUnitAtItsPosition) {
  const std::vector<ScrambleCase> cases = {
      {"empty text", "", ""},
      {"unit equal to its key unit gives the zero character", "a", std::string(1, '\0')},
      {"zero character gives the key unit", std::string(1, '\0'), "a"},
      {"12 units use key positions 0-4, 0-4, 0-1", std::string(12, '\0'), "abcdeabcdeab"},
      {"ASCII stays ASCII, one byte per character", "{\"coins\":1}",
       std::string("\x1a\x40\x00\x0b\x0c\x0f\x11\x41\x5e\x54\x1c", 11)},
  };
  for (const ScrambleCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Files::EncryptDecrypt(c.plain), c.scrambled);
    EXPECT_EQ(Files::EncryptDecrypt(c.scrambled), c.plain);
  }
}

TEST_F(ScrambleTest, NonAsciiTextCountsUtf16UnitsAndStaysAPair) {
  // U+1F697 is the pair D83D DE97: it takes key positions 0 and 1, so the 'x' after it
  // takes position 2 ('c'), and the pair XORed with ASCII key units is still a pair.
  const std::string plain = "\xF0\x9F\x9A\x97x\xC3\xA7";  // car emoji, 'x', c-cedilla
  const std::string scrambled = Files::EncryptDecrypt(plain);
  EXPECT_EQ(Utf16::FromUtf8(scrambled),
            (std::u16string{0xD83D ^ u'a', 0xDE97 ^ u'b', u'x' ^ u'c', 0x00E7 ^ u'd'}));
  EXPECT_EQ(scrambled.size(), plain.size());
  EXPECT_EQ(Files::EncryptDecrypt(scrambled), plain);
}

TEST_F(ScrambleTest, NonAsciiKeyProducingLoneSurrogatesStillRoundTrips) {
  // A key made of a pair's halves turns ordinary characters into lone surrogates.
  SwitchDevice("\xF0\x9F\x9A\x97\xF0\x9F\x9A\x97\xF0\x9F\x9A\x97");
  const std::string plain = "{\"name\":\"Guest\"}";
  const std::string scrambled = Files::EncryptDecrypt(plain);
  const std::u16string units = Utf16::FromUtf8(scrambled);
  ASSERT_EQ(units.size(), plain.size());
  EXPECT_EQ(units[plain.size() - 1], u'}' ^ 0xD83D);  // a high surrogate with no partner
  EXPECT_EQ(Files::EncryptDecrypt(scrambled), plain);
}

TEST(Utf16Test, AnyUnitSequenceRoundTripsThroughBytes) {
  std::mt19937 random(20261223);
  std::uniform_int_distribution<int> unit(0, 0xFFFF);
  std::uniform_int_distribution<int> surrogate(0xD800, 0xDFFF);
  for (int round = 0; round < 2000; ++round) {
    std::u16string units(static_cast<std::size_t>(round % 17), u'\0');
    // Half the units are surrogates so lone halves, pairs and reversed pairs all occur.
    for (char16_t& u : units) {
      u = static_cast<char16_t>(random() % 2 == 0 ? unit(random) : surrogate(random));
    }
    const std::string bytes = Utf16::ToUtf8(units);
    ASSERT_EQ(Utf16::FromUtf8(bytes), units);
    ASSERT_EQ(Utf16::ToUtf8(Utf16::FromUtf8(bytes)), bytes);
  }
}

TEST(Utf16Test, WellFormedTextIsPlainUtf8AndLoneSurrogatesTakeThreeBytes) {
  EXPECT_EQ(Utf16::ToUtf8(u"a\u00e7\u20ac\U0001F697"), "a\xC3\xA7\xE2\x82\xAC\xF0\x9F\x9A\x97");
  EXPECT_EQ(Utf16::ToUtf8(std::u16string{0xDC00, 0xD800}), "\xED\xB0\x80\xED\xA0\x80");
}

TEST(Utf16Test, RefusesBytesThatAreNotUtf8) {
  const std::vector<std::string> bad = {
      "\xFF",                      // never a lead byte
      "\x80",                      // continuation without a lead
      "\xC3",                      // cut short
      "\xC0\xAF",                  // overlong '/'
      "\xF4\x90\x80\x80",          // above U+10FFFF
      "\xED\xA0\xBD\xED\xBA\x97",  // a pair spelt as two 3-byte halves
  };
  for (const std::string& bytes : bad) {
    EXPECT_THROW(Utf16::FromUtf8(bytes), std::runtime_error) << testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace game_data_tests
