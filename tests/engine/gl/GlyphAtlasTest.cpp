#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gl/GlyphAtlas.h"
#include "engine/gl/TextRenderer.h"

namespace {

using engine::gl::GlyphAtlas;
using engine::gl::TextImage;
using engine::gl::TextLayout;
using engine::gl::TextRenderer;
using engine::gl::TextRequest;

std::string Shaped(const std::string& logical) {
  return TextRenderer::EncodeUtf8(TextRenderer::VisualLine(TextRenderer::DecodeUtf8(logical)));
}

// The layout's glyphs copied out of the atlas into one block: for each pixel the strongest
// coverage and the sum of all, which bound what any way of joining overlapping glyphs gives.
struct Composed {
  std::vector<int> strongest;
  std::vector<int> sum;
};
Composed Compose(const TextLayout& layout, GlyphAtlas& atlas) {
  const std::size_t n =
      static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height);
  Composed out{std::vector<int>(n, 0), std::vector<int>(n, 0)};
  const auto side = static_cast<std::size_t>(atlas.pageSize());
  for (const engine::gl::GlyphQuad& q : layout.glyphs) {
    const std::vector<std::uint8_t>& page = atlas.page(q.page).rgba;
    for (int y = 0; y < q.height; ++y) {
      for (int x = 0; x < q.width; ++x) {
        const int bx = q.x + x;
        const int by = q.y + y;
        if (bx < 0 || by < 0 || bx >= layout.width || by >= layout.height) continue;
        const int a =
            page[(static_cast<std::size_t>(q.v + y) * side + static_cast<std::size_t>(q.u + x)) *
                     4 +
                 3];
        const std::size_t i =
            static_cast<std::size_t>(by) * static_cast<std::size_t>(layout.width) +
            static_cast<std::size_t>(bx);
        out.strongest[i] = std::max(out.strongest[i], a);
        out.sum[i] = std::min(255, out.sum[i] + a);
      }
    }
  }
  return out;
}

TEST(GlyphAtlas, LaidOutTextHasTheSameInkAsTheLineImage) {
  struct Case {
    const char* what;
    std::string text;
    int size;
    bool bold;
    float wrap;
    float alignX;
  };
  const std::vector<Case> cases{
      {"accents", "Atenção: pista de testes, ÁÉÍÓÚ ç ã õ", 32, false, 0.0F, 0.0F},
      {"small bold", "Velocidade 120 km/h", 14, true, 0.0F, 0.0F},
      {"shaped Arabic", Shaped("انتباه: حلبة الاختبار"), 40, false, 0.0F, 0.0F},
      {"mixed runs", "km 120 كتب", 28, false, 0.0F, 0.0F},
      {"Urdu", Shaped("خوش آمدید، ڈرائیور"), 36, false, 0.0F, 0.0F},
      {"wrapped, centred", "Uma linha longa que quebra em varias\ne outra", 24, false, 220.0F,
       0.5F},
      {"kerning pairs", "AVATAR Ty Wo LT", 48, false, 0.0F, 1.0F},
  };
  TextRenderer text;
  GlyphAtlas atlas;
  for (const Case& c : cases) {
    TextRequest r;
    r.text = c.text;
    r.pixelSize = c.size;
    r.bold = c.bold;
    r.wrapWidth = c.wrap;
    r.alignX = c.alignX;
    const TextImage image = text.Render(r);
    const TextLayout layout = text.Layout(r, atlas);
    ASSERT_FALSE(image.empty()) << c.what;
    ASSERT_EQ(layout.width, image.width) << c.what;
    ASSERT_EQ(layout.height, image.height) << c.what;
    // Where glyphs do not touch, the ink is the same to the bit; where joined letters overlap,
    // it lies between the stronger glyph's and the sum of both.
    const Composed ink = Compose(layout, atlas);
    int differ = 0;
    for (std::size_t i = 0; i < ink.sum.size(); ++i) {
      const int line = image.rgba[i * 4 + 3];
      if (line < ink.strongest[i] || line > ink.sum[i]) ++differ;
    }
    EXPECT_EQ(differ, 0) << c.what;
  }
}

TEST(GlyphAtlas, AGlyphIsRasterisedOnceWhateverHowOftenItIsDrawn) {
  TextRenderer text;
  GlyphAtlas atlas;
  TextRequest r;
  r.text = "aaaa";
  r.pixelSize = 30;
  const TextLayout first = text.Layout(r, atlas);
  ASSERT_EQ(first.glyphs.size(), 4U);
  EXPECT_EQ(atlas.glyphCount(), 1U);
  for (const engine::gl::GlyphQuad& q : first.glyphs) {
    EXPECT_EQ(q.u, first.glyphs[0].u) << "every 'a' reads the same atlas pixels";
    EXPECT_EQ(q.v, first.glyphs[0].v);
  }
  // Drawn again (and in a longer text): nothing new is rasterised, nothing re-uploaded.
  GlyphAtlas::Page& page = atlas.page(0);
  page.dirtyTop = page.dirtyBottom = 0;
  text.Layout(r, atlas);
  r.text = "a a";
  text.Layout(r, atlas);
  EXPECT_EQ(atlas.glyphCount(), 2U) << "'a' and the space, which has no ink";
  EXPECT_EQ(page.dirtyBottom, 0);
  // Another size or face is another glyph.
  r.pixelSize = 31;
  text.Layout(r, atlas);
  r.bold = true;
  text.Layout(r, atlas);
  EXPECT_EQ(atlas.glyphCount(), 6U);
  EXPECT_EQ(atlas.pageCount(), 1);
}

TEST(GlyphAtlas, AFullAtlasStaysBoundedByClearingThePageLeastRecentlyDrawnFrom) {
  // Two 32 px pages; a 15 × 15 glyph takes a 16 px cell, and the white block shares the first
  // shelf, so a page holds three glyphs.
  GlyphAtlas atlas(32, 2);
  const std::vector<std::uint8_t> ink(std::size_t{225}, 200);
  const auto add = [&](std::uint32_t glyph) {
    return atlas.Add({1, glyph}, 15, 15, ink.data(), 15, 0, 15);
  };
  for (std::uint32_t g = 0; g < 6; ++g)
    ASSERT_NE(add(g), nullptr) << g;
  EXPECT_EQ(atlas.pageCount(), 2);
  EXPECT_EQ(atlas.generation(), 0U);

  // Next frame only glyph 4 (second page) is drawn: the first page is the one to go.
  atlas.BeginFrame();
  ASSERT_NE(atlas.Find({1, 4}), nullptr);
  const engine::gl::AtlasGlyph* fresh = add(6);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->page, 0);
  EXPECT_EQ(atlas.pageCount(), 2) << "no page beyond the limit";
  EXPECT_EQ(atlas.generation(), 1U) << "layouts made before know to look again";
  EXPECT_EQ(atlas.Find({1, 0}), nullptr) << "the cleared page's glyphs are gone";
  EXPECT_NE(atlas.Find({1, 4}), nullptr) << "the page drawn from keeps its glyphs";
  EXPECT_EQ(atlas.glyphCount(), 4U);
  const std::array<float, 2> white = atlas.WhiteUv();
  const auto wx = static_cast<std::size_t>(white[0] * 32.0F);
  EXPECT_EQ(atlas.page(0).rgba[(wx * 32 + wx) * 4 + 3], 255) << "the white block comes back";

  // Both pages drawn from in this frame, both full: the glyph is refused, nothing is cleared.
  ASSERT_NE(add(7), nullptr);
  ASSERT_NE(add(8), nullptr);
  EXPECT_EQ(add(9), nullptr);
  EXPECT_EQ(atlas.refused(), 1);
  EXPECT_EQ(atlas.generation(), 1U);
  // A glyph larger than a page never fits.
  const std::vector<std::uint8_t> big(std::size_t{1600}, 255);
  atlas.BeginFrame();
  EXPECT_EQ(atlas.Add({1, 99}, 40, 40, big.data(), 40, 0, 40), nullptr);
  EXPECT_EQ(atlas.refused(), 2);
}

}  // namespace
