/*
 * Turns a request for a block of text into its size, an RGBA image or a list of atlas glyphs. Each
 * of the three paths picks a face, breaks the text into lines, puts each line in display order and
 * only then measures or draws it, so the line breaks agree between them. Opened faces are kept
 * until the renderer goes and are shared by the three paths; the FreeType and HarfBuzz side of a
 * face is added the first time glyphs are laid out from it. Failures give empty results rather
 * than exceptions, and SDL_ttf and FreeType start independently, with glyph layout needing both.
 */
#include "engine/gl/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/ui/Utf8.h"

namespace engine::gl {

namespace {

// Bits, so that bold and italic combine to 3; the value is also part of the font cache's key.
constexpr int kBold = 1;
constexpr int kItalic = 2;
constexpr char32_t kZeroWidthNoBreakSpace = 0xFEFF;
constexpr const char* kFallbackFamily = "DejaVuSans";

// The suffix follows DejaVu's file names, which say Oblique rather than Italic: style 3 for
// DejaVuSans leads to "DejaVuSans-BoldOblique.ttf", and style 0 adds nothing.
std::string StyleSuffix(int style) {
  switch (style) {
    case kBold:
      return "-Bold";
    case kItalic:
      return "-Oblique";
    case kBold | kItalic:
      return "-BoldOblique";
    default:
      return "";
  }
}

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

}  // namespace

void TextRenderer::FontCloser::operator()(TTF_Font* font) const {
  TTF_CloseFont(font);
}

// The shaper holds its own reference to the face, so it is dropped first and FT_Done_Face then
// gives up ours. The SDL_ttf font is a member and closes after this body.
TextRenderer::LoadedFont::~LoadedFont() {
  if (shaper != nullptr) hb_font_destroy(shaper);
  if (face != nullptr) FT_Done_Face(face);
}

// The environment's folder goes in first, so a font file there wins over the system's file of the
// same name. A library that fails to start is logged and remembered, and the object stays usable.
TextRenderer::TextRenderer() {
  if (const char* dir = std::getenv("CORVANTEL_FONT_DIR"); dir != nullptr && *dir != '\0') {
    fontDirectories_.emplace_back(dir);
  }
  fontDirectories_.emplace_back("/usr/share/fonts/truetype/dejavu");
  ready_ = TTF_Init() == 0;
  if (!ready_) Log::Error(std::string("Text is off: SDL_ttf did not start: ") + TTF_GetError());
  if (FT_Init_FreeType(&freetype_) != 0) {
    freetype_ = nullptr;
    Log::Error("Atlas text is off: FreeType did not start");
  }
}

TextRenderer::~TextRenderer() {
  // The fonts must close while their libraries still run: FT_Done_Face and TTF_CloseFont come
  // before FT_Done_FreeType and TTF_Quit. Left to the member's own destruction, they would close
  // after both.
  fonts_.clear();
  if (freetype_ != nullptr) FT_Done_FreeType(freetype_);
  if (ready_) TTF_Quit();
}

// The lead byte gives the sequence's length and top bits, and each continuation byte adds six
// more: E2 82 AC starts at 2, becomes 0x82, then 0x20AC. Malformed input yields U+FFFD instead of
// an error.
std::u32string TextRenderer::DecodeUtf8(std::string_view utf8) {
  std::u32string out;
  // There are never more code points than bytes, so this one reservation is enough.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      extra = 3;
    } else {
      out.push_back(0xFFFD);  // a stray continuation or invalid byte
      ++i;
      continue;
    }
    // Checked before the continuation bytes are read, so the loop below cannot index past the end.
    if (i + static_cast<std::size_t>(extra) >= utf8.size() && extra > 0) {
      out.push_back(0xFFFD);  // cut short at the end
      break;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      if ((c & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Only the lead byte is skipped, so the bytes after it are looked at afresh: C3 41 gives
      // U+FFFD and then 'A', not one lost letter.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::string TextRenderer::EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (const char32_t cp : text)
    Utf8Append(out, cp);
  return out;
}

// One character from the two presentation-form blocks is enough to mark the whole line. The second
// range stops at U+FEFC, so a lone U+FEFF does not make a plain line count as shaped.
bool TextRenderer::IsShaped(std::u32string_view line) {
  return std::any_of(line.begin(), line.end(), [](char32_t cp) {
    return (cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFC);
  });
}

std::u32string TextRenderer::VisualLine(std::u32string_view logical) {
  if (logical.empty()) return {};
  if (IsShaped(logical)) {
    // The Arabic shaper's output (ArabicFixer) is in display order already: reordering it
    // again would mirror it.
    std::u32string visual(logical);
    std::erase(visual, kZeroWidthNoBreakSpace);
    return visual;
  }
  std::vector<FriBidiChar> in(logical.begin(), logical.end());
  std::vector<FriBidiChar> out(in.size() + 1, 0);
  FriBidiParType direction = FRIBIDI_PAR_ON;  // from the first strong letter
  const auto length = static_cast<FriBidiStrIndex>(in.size());
  // Zero means FriBidi failed; the line is then drawn in logical order rather than dropped.
  if (fribidi_log2vis(in.data(), length, &direction, out.data(), nullptr, nullptr, nullptr) == 0) {
    return std::u32string(logical);
  }
  std::u32string visual;
  visual.reserve(in.size());
  for (FriBidiStrIndex i = 0; i < length; ++i) {
    const auto cp = static_cast<char32_t>(out[static_cast<std::size_t>(i)]);
    if (cp != kZeroWidthNoBreakSpace) visual.push_back(cp);
  }
  return visual;
}

// Returns a pointer owned by the cache, which stays good as more fonts are added because each font
// sits in its own allocation. A failed search is not remembered, so the folders are tried again at
// the next call, while a cached font is returned without looking at the folders.
TextRenderer::LoadedFont* TextRenderer::Open(const std::string& family, int style, int pixelSize) {
  const FontKey key{family, style, pixelSize};
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
  for (const std::string& dir : fontDirectories_) {
    const std::string path = dir + "/" + family + StyleSuffix(style) + ".ttf";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (font == nullptr) continue;
    // FriBidi has put the line in display order already; HarfBuzz must not turn it again.
    TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
    auto loaded = std::make_unique<LoadedFont>();
    loaded->ttf.reset(font);
    loaded->path = path;
    loaded->pixelSize = pixelSize;
    // Counted from the cache's size, which only grows until the destructor, so ids start at 1 and
    // none repeats. The same family at another size or style gets another id, which keeps their
    // glyphs apart in the atlas.
    loaded->id = static_cast<int>(fonts_.size()) + 1;
    return fonts_.emplace(key, std::move(loaded)).first->second.get();
  }
  return nullptr;
}

// Tries the family in the asked style, the family's regular face, then the fallback family in the
// same two steps. Null means nothing can be drawn, and each caller checks for it.
TextRenderer::LoadedFont* TextRenderer::FontFor(const TextRequest& request) {
  if (!ready_ || request.pixelSize <= 0) return nullptr;
  const int style = (request.bold ? kBold : 0) | (request.italic ? kItalic : 0);
  // Sizes above 512 are drawn at 512, and the clamped size is the one used as the cache key.
  const int size = std::clamp(request.pixelSize, 1, 512);
  if (LoadedFont* font = Open(request.font, style, size)) return font;
  // A missing style falls back to the family's regular face before another family.
  if (style != 0) {
    if (LoadedFont* font = Open(request.font, 0, size)) return font;
  }
  LoadedFont* fallback = nullptr;
  if (request.font != kFallbackFamily) {
    fallback = Open(kFallbackFamily, style, size);
    if (fallback == nullptr && style != 0) fallback = Open(kFallbackFamily, 0, size);
  }
  // The insert succeeds once per family, so a missing font asked for every frame, in whatever
  // style or size, is logged once.
  if (missing_.insert(request.font).second) {
    std::string where;
    for (const std::string& dir : fontDirectories_)
      where += (where.empty() ? "" : ", ") + dir;
    Log::Error("Font \"" + request.font + "\" not found in " + where +
               (fallback != nullptr ? "; DejaVuSans is used instead" : "; its text is not drawn"));
  }
  return fallback;
}

// Opens the face a second time through FreeType, as HarfBuzz and the rasteriser need an FT_Face.
// If setting the size fails, the face stays set without a shaper, and that pair is what makes
// later calls give up at once.
bool TextRenderer::OpenShaper(LoadedFont& font) {
  if (font.shaper != nullptr) return true;
  if (freetype_ == nullptr || font.face != nullptr) return false;  // tried and failed before
  if (FT_New_Face(freetype_, font.path.c_str(), 0, &font.face) != 0) {
    font.face = nullptr;
    return false;
  }
  // The size SDL_ttf sets for a point size at its 72 dpi: em = pixelSize.
  if (FT_Set_Char_Size(font.face, 0, static_cast<FT_F26Dot6>(font.pixelSize) * 64, 0, 0) != 0) {
    return false;
  }
  font.shaper = hb_ft_font_create_referenced(font.face);
  // The same flags as LayoutLine's FT_Load_Glyph, so the advances HarfBuzz reads belong to the
  // glyphs that are rasterised.
  hb_ft_font_set_load_flags(font.shaper, FT_LOAD_DEFAULT);
  return true;
}

// Returns at least one line, even for an empty paragraph, which is why callers may take size() -
// 1. "a\n" gives "a" and an empty line, and the empty line keeps its height in the block.
std::vector<std::string> TextRenderer::Lines(TTF_Font* font, const TextRequest& request) {
  std::vector<std::string> lines;
  std::string_view rest = request.text;
  while (true) {
    const std::size_t end = rest.find('\n');
    const std::string_view paragraph = rest.substr(0, end);
    if (request.wrapWidth <= 0.0F) {
      lines.emplace_back(paragraph);
    } else {
      // Greedy wrap at spaces in reading order; each line is reordered on its own. A shaped
      // right-to-left line is in display order, so it is read from its right end: its first
      // line holds the rightmost words.
      std::vector<std::string> words;
      std::size_t pos = 0;
      // The <= lets an empty paragraph, or a space at the end, yield an empty word; consecutive
      // spaces yield empty words too, so joining restores them within a line.
      while (pos <= paragraph.size()) {
        std::size_t space = paragraph.find(' ', pos);
        if (space == std::string_view::npos) space = paragraph.size();
        words.emplace_back(paragraph.substr(pos, space - pos));
        pos = space + 1;
      }
      const bool fromRight = IsShaped(DecodeUtf8(paragraph));
      if (fromRight) std::reverse(words.begin(), words.end());
      const auto join = [fromRight](const std::string& line, const std::string& word) {
        if (line.empty()) return word;
        return fromRight ? word + " " + line : line + " " + word;
      };
      std::string line;
      // Tells "no word yet" from a line whose first word is empty. It also lets the first word
      // through unmeasured, so a word wider than the wrap width gets a line to itself rather than
      // an empty line before it.
      bool started = false;
      for (const std::string& word : words) {
        const std::string candidate = started ? join(line, word) : word;
        int w = 0;
        int h = 0;
        // Measured in display order because joined Arabic forms differ in width from the separate
        // letters. With a wrap width of 70, where "aa bb" measures 65 and "aa bb cc" 100, "aa bb"
        // is emitted and "cc" starts the next line.
        const std::string visual = EncodeUtf8(VisualLine(DecodeUtf8(candidate)));
        TTF_SizeUTF8(font, visual.c_str(), &w, &h);
        if (started && static_cast<float>(w) > request.wrapWidth) {
          lines.push_back(line);
          line = word;
        } else {
          line = candidate;
        }
        started = true;
      }
      lines.push_back(line);
    }
    if (end == std::string_view::npos) break;
    rest = rest.substr(end + 1);
  }
  return lines;
}

// False when there is nothing to draw. Text made only of line breaks still sets the height, with a
// width of 0.
bool TextRenderer::Measure(const TextRequest& request, int& width, int& height) {
  width = 0;
  height = 0;
  LoadedFont* loaded = FontFor(request);
  if (loaded == nullptr || request.text.empty()) return false;
  TTF_Font* font = loaded->ttf.get();
  const std::vector<std::string> lines = Lines(font, request);
  const int lineHeight =
      std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(font) * request.lineSpacing)));
  for (const std::string& line : lines) {
    int w = 0;
    int h = 0;
    const std::string visual = EncodeUtf8(VisualLine(DecodeUtf8(line)));
    if (!visual.empty()) TTF_SizeUTF8(font, visual.c_str(), &w, &h);
    width = std::max(width, w);
  }
  // The last line takes the font's full height and the others their spacing: three lines at 30
  // apart in a font 20 high give 2 * 30 + 20 = 80.
  height = lineHeight * static_cast<int>(lines.size() - 1) + TTF_FontHeight(font);
  return width > 0 && height > 0;
}

TextImage TextRenderer::Render(const TextRequest& request) {
  TextImage image;
  LoadedFont* loaded = FontFor(request);
  if (loaded == nullptr || request.text.empty()) return image;
  TTF_Font* font = loaded->ttf.get();
  const std::vector<std::string> lines = Lines(font, request);
  const int lineHeight =
      std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(font) * request.lineSpacing)));
  std::vector<SurfacePtr> rendered;
  int width = 0;
  for (const std::string& line : lines) {
    const std::string visual = EncodeUtf8(VisualLine(DecodeUtf8(line)));
    SDL_Surface* raw = visual.empty() ? nullptr
                                      : TTF_RenderUTF8_Blended(font, visual.c_str(),
                                                               SDL_Color{255, 255, 255, 255});
    SurfacePtr argb;
    if (raw != nullptr) {
      // RGBA32 means the bytes R, G, B, A in memory on either byte order, as the image expects.
      argb.reset(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0));
      SDL_FreeSurface(raw);
    }
    if (argb) width = std::max(width, argb->w);
    // An empty or failed line is kept as a null entry, so the lines after it stay at their own
    // index and height.
    rendered.push_back(std::move(argb));
  }
  const int height = lineHeight * static_cast<int>(lines.size() - 1) + TTF_FontHeight(font);
  if (width <= 0 || height <= 0) return image;
  image.width = width;
  image.height = height;
  image.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  for (std::size_t li = 0; li < rendered.size(); ++li) {
    const SDL_Surface* s = rendered[li].get();
    if (s == nullptr) continue;
    const int x0 = static_cast<int>(
        std::lround(static_cast<float>(width - s->w) * std::clamp(request.alignX, 0.0F, 1.0F)));
    const int y0 = static_cast<int>(li) * lineHeight;
    // Rows are copied one at a time, since a surface's pitch may be more than its width, and cut
    // at the block's bottom. The copy replaces pixels rather than blending, so where tight spacing
    // makes lines overlap the later one wins.
    for (int y = 0; y < s->h && y0 + y < height; ++y) {
      const auto* src =
          static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
      std::uint8_t* dst =
          image.rgba.data() + (static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x0)) *
                                  4;
      std::copy(src, src + static_cast<std::ptrdiff_t>(s->w) * 4, dst);
    }
  }
  return image;
}

// Shapes one display-order line and appends its quads to the layout, rasterising glyphs the atlas
// does not hold yet. OpenShaper must have succeeded for this font.
void TextRenderer::LayoutLine(LoadedFont& font, const std::u32string& visual, int originX,
                              int originY, GlyphAtlas& atlas, TextLayout& out) {
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(visual.data()),  // NOLINT
                      static_cast<int>(visual.size()), 0, static_cast<int>(visual.size()));
  hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
  // No script, as SDL_ttf shapes by default: the font's default lookups only (no Latin kerning,
  // and shaped Arabic stays as the presentation forms it is), so lines measure as TTF_Size says.
  hb_buffer_set_script(buffer, HB_SCRIPT_UNKNOWN);
  // Fills in only what is still unset, here the language; the direction and script given above
  // stay.
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font.shaper, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  const int ascent = TTF_FontAscent(font.ttf.get());

  // Pen positions in 26.6 fixed point, bitmaps at the floor of the pen plus their bearing, as
  // SDL_ttf draws a line; the line's image starts at its leftmost and topmost ink.
  struct Placed {
    const AtlasGlyph* glyph;
    int x;
    int y;
  };
  std::vector<Placed> placed;
  placed.reserve(count);
  long penX = 0;
  int minX = 0;
  int minY = 0;
  for (unsigned i = 0; i < count; ++i) {
    // After shaping, codepoint holds the font's glyph index, no longer a character, so it goes
    // straight to FT_Load_Glyph and means something only together with the font's id.
    const GlyphAtlas::Key key{font.id, infos[i].codepoint};
    const AtlasGlyph* glyph = atlas.Find(key);
    if (glyph == nullptr) {
      if (FT_Load_Glyph(font.face, infos[i].codepoint, FT_LOAD_DEFAULT) == 0 &&
          FT_Render_Glyph(font.face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        // The face has a single glyph slot that the next load overwrites, so the bitmap is handed
        // to the atlas straight away.
        const FT_Bitmap& bitmap = font.face->glyph->bitmap;
        glyph = atlas.Add(key, static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows),
                          bitmap.buffer, bitmap.pitch, font.face->glyph->bitmap_left,
                          font.face->glyph->bitmap_top);
      }
      // Only ever turned off here, so one glyph left out in one line marks the whole block.
      if (glyph == nullptr) out.complete = false;
      if (glyph == nullptr && !atlasFullLogged_) {
        atlasFullLogged_ = true;
        Log::Error("The glyph atlas has no room left this frame (" +
                   std::to_string(atlas.maxPages()) + " pages of " +
                   std::to_string(atlas.pageSize()) + " px); glyphs that do not fit are left out");
      }
    }
    const long x = penX + positions[i].x_offset;
    const long y = static_cast<long>(ascent) * 64 - positions[i].y_offset;
    // The pen moves before the null check, so a glyph left out leaves a gap and the rest keep
    // their places.
    penX += positions[i].x_advance;
    if (glyph == nullptr) continue;
    // The shift floors to whole pixels: a pen at 608 (9.5 px) draws from 9 plus the bearing.
    // Vertically, an ascent of 13 with a bitmap top of 10 puts the glyph's first row at 3.
    const int gx = static_cast<int>(x >> 6) + glyph->left;
    const int gy = static_cast<int>(y >> 6) - glyph->top;
    minX = std::min(minX, gx);
    minY = std::min(minY, gy);
    // A glyph without a page gets no quad, though it has already counted towards the leftmost and
    // topmost ink.
    if (glyph->page >= 0) placed.push_back({glyph, gx, gy});
  }
  hb_buffer_destroy(buffer);
  // Quads wait until the whole line is walked because the minimums are known only then. Both start
  // at 0, so just ink that overhangs moves the line: with a minX of -2, a glyph at -2 lands on
  // originX.
  for (const Placed& p : placed) {
    out.glyphs.push_back({p.glyph->page, originX + p.x - minX, originY + p.y - minY, p.glyph->width,
                          p.glyph->height, p.glyph->x, p.glyph->y});
  }
}

// Repeats Render's arithmetic for spacing, height and alignment, with measured widths in place of
// surface widths, so a change to one must be made in the other and in Measure. An early return
// leaves a zero size with complete still true.
TextLayout TextRenderer::Layout(const TextRequest& request, GlyphAtlas& atlas) {
  TextLayout layout;
  LoadedFont* loaded = FontFor(request);
  if (loaded == nullptr || request.text.empty() || !OpenShaper(*loaded)) return layout;
  TTF_Font* font = loaded->ttf.get();
  const std::vector<std::string> lines = Lines(font, request);
  const int lineHeight =
      std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(font) * request.lineSpacing)));
  std::vector<std::u32string> visuals;
  std::vector<int> widths;
  int width = 0;
  for (const std::string& line : lines) {
    visuals.push_back(VisualLine(DecodeUtf8(line)));
    int w = 0;
    int h = 0;
    if (!visuals.back().empty()) TTF_SizeUTF8(font, EncodeUtf8(visuals.back()).c_str(), &w, &h);
    widths.push_back(w);
    width = std::max(width, w);
  }
  const int height = lineHeight * static_cast<int>(lines.size() - 1) + TTF_FontHeight(font);
  if (width <= 0 || height <= 0) return layout;
  layout.width = width;
  layout.height = height;
  for (std::size_t li = 0; li < visuals.size(); ++li) {
    // Skipped lines still use up their index, so those below keep their height.
    if (visuals[li].empty() || widths[li] <= 0) continue;
    const int x0 = static_cast<int>(std::lround(static_cast<float>(width - widths[li]) *
                                                std::clamp(request.alignX, 0.0F, 1.0F)));
    LayoutLine(*loaded, visuals[li], x0, static_cast<int>(li) * lineHeight, atlas, layout);
  }
  return layout;
}

}  // namespace engine::gl
