/*
 * Tests how text is turned into pixels and, for Arabic, into shaped code points in display order.
 * Most checks render a short string to an RGBA image and measure where its ink lies, so they
 * compare one rendering with another instead of with stored pictures. The Arabic checks also
 * decode UTF-8 and inspect the visual line directly, before any glyph is drawn. The font checks
 * capture the log, because a missing font shows up there as well as in the image.
 */
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/gl/TextRenderer.h"

namespace {

using engine::gl::TextImage;
using engine::gl::TextRenderer;
using engine::gl::TextRequest;

// Rows holding any ink, top and bottom (-1 when none).
struct Ink {
  int pixels = 0;
  int top = -1;
  int bottom = -1;
};
Ink InkOf(const TextImage& image) {
  Ink ink;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Byte 3 of each pixel is its alpha: in an image 10 wide, x 2 and y 1 read byte (10 + 2) * 4
      // + 3 = 51. The threshold leaves out faint antialiased edges.
      if (image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                      static_cast<std::size_t>(x)) *
                         4 +
                     3] > 64) {
        ++ink.pixels;
        // Rows are scanned downwards, so the first hit fixes the top and each later one can only
        // move the bottom down.
        if (ink.top < 0) ink.top = y;
        ink.bottom = y;
      }
    }
  }
  return ink;
}

TextRequest Request(const std::string& text, int size = 32) {
  TextRequest r;
  r.text = text;
  r.pixelSize = size;
  return r;
}

TEST(TextRenderer, AccentsDrawTheirMarks) {
  TextRenderer text;
  const Ink c = InkOf(text.Render(Request("c")));
  const Ink cedilla = InkOf(text.Render(Request("ç")));
  const Ink a = InkOf(text.Render(Request("a")));
  const Ink tilde = InkOf(text.Render(Request("ã")));
  ASSERT_GT(c.pixels, 0);
  // Rows count from the top, so a larger bottom is lower. Comparing two images this way relies on
  // both letters having their baseline on the same row.
  EXPECT_GT(cedilla.bottom, c.bottom) << "the cedilla hangs below the c";
  EXPECT_LT(tilde.top, a.top) << "the tilde sits above the a";
  EXPECT_GT(InkOf(text.Render(Request("Atenção: pista de testes"))).pixels, 500);
}

TEST(TextRenderer, ArabicIsShapedAndPutInDisplayOrder) {
  // "kataba": joined presentation forms, right to left.
  const std::u32string visual = TextRenderer::VisualLine(TextRenderer::DecodeUtf8("كتب"));
  ASSERT_EQ(visual.size(), 3U);
  for (const char32_t cp : visual) {
    // A letter left unshaped, such as kaf at U+0643, falls below this range.
    EXPECT_GE(cp, 0xFE70U) << "presentation form B";
    EXPECT_LE(cp, 0xFEFCU);
  }
  EXPECT_EQ(visual.front(), 0xFE90U) << "the final beh is drawn first (leftmost)";
  EXPECT_EQ(visual.back(), 0xFEDBU) << "the initial kaf is drawn last (rightmost)";

  // Lam-alef becomes one ligature; the letter it swallowed leaves no U+FEFF behind.
  const std::u32string ligature = TextRenderer::VisualLine(TextRenderer::DecodeUtf8("الاختبار"));
  EXPECT_EQ(ligature.find(U'\uFEFF'), std::u32string::npos);
  // The alef before the lam does not join to it, so the ligature takes its isolated form, U+FEFB.
  EXPECT_NE(ligature.find(U'\uFEFB'), std::u32string::npos) << "lam-alef ligature";

  // Mixed line in a left-to-right paragraph: Latin and digits stay, the Arabic word turns.
  const std::u32string mixed = TextRenderer::VisualLine(TextRenderer::DecodeUtf8("km 120 كتب"));
  // The seven code points are k, m, a space, 1, 2, 0 and a space.
  EXPECT_EQ(mixed.substr(0, 7), U"km 120 ");
  EXPECT_EQ(mixed.back(), 0xFEDBU);

  TextRenderer text;
  const TextImage image = text.Render(Request("انتباه: حلبة الاختبار 1"));
  EXPECT_GT(InkOf(image).pixels, 300);
  // Every shaped code point has a glyph in DejaVuSans (no boxes).
  TTF_Init();
  TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 20);
  ASSERT_NE(font, nullptr);
  for (const char32_t cp :
       TextRenderer::VisualLine(TextRenderer::DecodeUtf8("انتباه: حلبة الاختبار"))) {
    EXPECT_NE(TTF_GlyphIsProvided32(font, cp), 0) << std::hex << static_cast<unsigned>(cp);
  }
  TTF_CloseFont(font);
  // SDL_ttf counts its initialisations, so this undoes only the one made above while the renderer
  // is still alive.
  TTF_Quit();
}

// Text the Arabic shaper has prepared (presentation forms in display order) is drawn as it
// stands; a wrapped shaped line is read from its right end, so its first line holds the words
// read first.
TEST(TextRenderer, ShapedRightToLeftTextIsTurnedOnceAndWrapsFromItsRightEnd) {
  const auto shaped = [](const std::string& logical) {
    return TextRenderer::EncodeUtf8(TextRenderer::VisualLine(TextRenderer::DecodeUtf8(logical)));
  };
  const std::string line = shaped("انتباه حلبة الاختبار");
  // A second pass must change nothing, or text that was shaped before it reached the renderer
  // would be turned back to front.
  EXPECT_EQ(shaped(line), line) << "display order stays display order";
  EXPECT_FALSE(TextRenderer::IsShaped(TextRenderer::DecodeUtf8("انتباه km 12")));
  EXPECT_TRUE(TextRenderer::IsShaped(TextRenderer::DecodeUtf8(line)));

  TextRenderer text;
  // Ink columns of the rows from `rowFrom` to `rowTo` of an image.
  const auto inkWidth = [](const TextImage& image, int rowFrom, int rowTo) {
    int left = image.width;
    int right = -1;
    for (int y = rowFrom; y < rowTo; ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                        static_cast<std::size_t>(x)) *
                           4 +
                       3] > 64) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    return right - left + 1;
  };
  const auto wordInk = [&](const std::string& logical) {
    const TextImage word = text.Render(Request(shaped(logical)));
    return inkWidth(word, 0, word.height);
  };
  const int first = wordInk("انتباه");
  const int last = wordInk("الاختبار");
  // The line checks below allow 2 pixels either way, so a gap above 8 makes swapped lines fail.
  ASSERT_GT(std::abs(first - last), 8) << "words told apart by their width";
  TextRequest wrapped = Request(line);
  int widest = 0;
  for (const char* word : {"انتباه", "حلبة", "الاختبار"}) {
    int w = 0;
    int h = 0;
    text.Measure(Request(shaped(word)), w, h);
    widest = std::max(widest, w);
  }
  // Every word fits on a line by itself, with 4 pixels to spare, which is too little for a second
  // word beside it.
  wrapped.wrapWidth = static_cast<float>(widest + 4);
  const TextImage image = text.Render(wrapped);
  // Cutting the image into equal bands matches the lines only if there are three of the same
  // height.
  const int third = image.height / 3;
  ASSERT_GT(third, 10) << "three lines";
  EXPECT_NEAR(inkWidth(image, 0, third), first, 2) << "the word read first is on the top line";
  EXPECT_NEAR(inkWidth(image, 2 * third, image.height), last, 2);
}

TEST(TextRenderer, WrapsAlignsAndSpacesLines) {
  TextRenderer text;
  TextRequest one = Request("um dois tres quatro cinco seis");
  int w = 0;
  int h = 0;
  ASSERT_TRUE(text.Measure(one, w, h));
  TextRequest wrapped = one;
  wrapped.wrapWidth = static_cast<float>(w) / 2.0F;
  const TextImage two = text.Render(wrapped);
  // The extra pixel covers rounding: a width of 401 wraps at 200.5 and may give 201.
  EXPECT_LE(two.width, w / 2 + 1);
  EXPECT_GT(two.height, h * 2 - 2) << "at least three lines";
  const TextImage lines = text.Render(Request("linha\num"));
  EXPECT_GT(lines.height, h) << "a newline starts another line";
}

TEST(TextRenderer, MissingFontLogsOnceAndFallsBack) {
  engine::LogCapture log;
  // Keeps the expected messages out of the test output while the capture still counts them. The
  // switch is static, so it is turned on again at the end for the tests that follow.
  engine::Log::SetStderr(false);
  TextRenderer text;
  TextRequest r = Request("Olá");
  r.font = "NoSuchFont";
  EXPECT_GT(InkOf(text.Render(r)).pixels, 0) << "drawn in DejaVuSans instead";
  text.Render(r);
  EXPECT_EQ(log.Count("Font \"NoSuchFont\" not found"), 1);

  // No font at all: nothing is drawn, one line per family says so, nothing breaks.
  TextRenderer bare;
  // Replacing the whole list hides DejaVuSans too, so the fallback used above is gone as well.
  bare.fontDirectories() = {"/nonexistent"};
  r.font = "DejaVuSans";
  EXPECT_TRUE(bare.Render(r).empty());
  EXPECT_TRUE(bare.Render(r).empty());
  EXPECT_EQ(log.Count("Font \"DejaVuSans\" not found in /nonexistent; its text is not drawn"), 1);
  r.font = "Other";
  r.bold = true;
  EXPECT_TRUE(bare.Render(r).empty());
  EXPECT_EQ(log.Count("Font \"Other\" not found in /nonexistent; its text is not drawn"), 1)
      << "no fallback is promised when there is none";
  engine::Log::SetStderr(true);
}

}  // namespace
