#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Log.h"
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

}  // namespace
