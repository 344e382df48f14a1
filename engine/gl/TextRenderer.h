#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/gl/GlyphAtlas.h"

// SDL_ttf's own declaration, repeated so this header needs no SDL include.
typedef struct _TTF_Font TTF_Font;  // NOLINT(modernize-use-using,bugprone-reserved-identifier)
// FreeType's and HarfBuzz's, likewise.
typedef struct FT_LibraryRec_* FT_Library;  // NOLINT(modernize-use-using)
typedef struct FT_FaceRec_* FT_Face;        // NOLINT(modernize-use-using)
typedef struct hb_font_t hb_font_t;         // NOLINT(modernize-use-using)

namespace engine::gl {

// A block of text drawn white with coverage in alpha; the UI tints it with the text's colour.
struct TextImage {
  int width = 0;                   // pixels
  int height = 0;                  // pixels
  std::vector<std::uint8_t> rgba;  // 4 bytes a pixel, top row first
  bool empty() const { return width == 0 || height == 0; }
};

// One glyph of a laid-out block: a rectangle of an atlas page.
struct GlyphQuad {
  int page = 0;    // atlas page
  int x = 0;       // pixels from the block's left
  int y = 0;       // pixels from the block's top
  int width = 0;   // pixels
  int height = 0;  // pixels
  int u = 0;       // pixels from the page's left
  int v = 0;       // pixels from the page's top
};

// A block of text as glyphs in the atlas: the same size and ink as `TextRenderer::Render`.
struct TextLayout {
  int width = 0;   // pixels
  int height = 0;  // pixels
  std::vector<GlyphQuad> glyphs;
  bool complete = true;  // false when the atlas refused a glyph: worth laying out again
  bool empty() const { return width == 0 || height == 0; }
};

// What to draw and how.
struct TextRequest {
  std::string text;                 // UTF-8, lines split at '\n'
  std::string font = "DejaVuSans";  // family: the file name without style and extension
  bool bold = false;
  bool italic = false;
  int pixelSize = 14;        // em size in screen pixels
  float wrapWidth = 0.0F;    // pixels; 0 never wraps
  float alignX = 0.0F;       // 0 left, 0.5 centre, 1 right: each line in the block
  float lineSpacing = 1.0F;  // multiple of the font's line height
};

// Text through SDL2_ttf with Debian's DejaVu fonts. Each line goes through FriBidi first, so
// Arabic is joined into its presentation forms and mixed Arabic, Latin and digit runs are put
// in display order; the line is then drawn left to right. A line that holds presentation forms
// has been shaped already (ArabicFixer gives shaped text in display order) and is drawn as it
// stands, so right-to-left text is turned exactly once. A font that cannot be found is logged
// once ("Font \"<name>\" not found ...") and DejaVuSans stands in; when that is missing too,
// text is not drawn (empty images), never a crash.
class TextRenderer {
 public:
  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Folders searched for "<font>[-Bold|-Oblique|-BoldOblique].ttf", in order:
  // $CORVANTEL_FONT_DIR, then Debian's DejaVu folder. Tests may replace them.
  std::vector<std::string>& fontDirectories() { return fontDirectories_; }

  TextImage Render(const TextRequest& request);
  // The same block as glyphs rasterised once into `atlas` (missing ones are added): HarfBuzz
  // shapes each display-order line as SDL_ttf does, so the glyphs land where Render puts them.
  // A glyph the atlas refuses is left out (logged once).
  TextLayout Layout(const TextRequest& request, GlyphAtlas& atlas);
  // Width and height in pixels that Render would give, without drawing.
  bool Measure(const TextRequest& request, int& width, int& height);

  // A logical UTF-8 line in display order, Arabic shaped, U+FEFF (left by FriBidi where a
  // lam-alef ligature took two letters) removed. A shaped line keeps its order. Public for
  // tests.
  static std::u32string VisualLine(std::u32string_view logical);
  // The line holds Arabic presentation forms: shaped, and so in display order already.
  static bool IsShaped(std::u32string_view line);
  static std::u32string DecodeUtf8(std::string_view utf8);
  static std::string EncodeUtf8(std::u32string_view text);

 private:
  using FontKey = std::tuple<std::string, int, int>;  // family, style bits, pixel size
  struct FontCloser {
    void operator()(TTF_Font* font) const;
  };
  using FontPtr = std::unique_ptr<TTF_Font, FontCloser>;
  // A face at one pixel size: SDL_ttf's for metrics and whole-line images, FreeType's and
  // HarfBuzz's (opened when first laid out) for the atlas' glyphs.
  struct LoadedFont {
    LoadedFont() = default;
    LoadedFont(const LoadedFont&) = delete;
    LoadedFont& operator=(const LoadedFont&) = delete;
    ~LoadedFont();
    FontPtr ttf;
    std::string path;
    int pixelSize = 0;
    int id = 0;  // glyph atlas key
    FT_Face face = nullptr;
    hb_font_t* shaper = nullptr;
  };

  LoadedFont* FontFor(const TextRequest& request);
  LoadedFont* Open(const std::string& family, int style, int pixelSize);
  bool OpenShaper(LoadedFont& font);
  std::vector<std::string> Lines(TTF_Font* font, const TextRequest& request);
  void LayoutLine(LoadedFont& font, const std::u32string& visual, int originX, int originY,
                  GlyphAtlas& atlas, TextLayout& out);

  std::vector<std::string> fontDirectories_;
  std::map<FontKey, std::unique_ptr<LoadedFont>> fonts_;
  FT_Library freetype_ = nullptr;
  bool atlasFullLogged_ = false;
  std::set<std::string> missing_;  // families already reported
  bool ready_ = false;             // TTF_Init worked
};

}  // namespace engine::gl
