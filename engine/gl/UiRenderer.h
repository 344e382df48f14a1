#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/gl/GlyphAtlas.h"
#include "engine/gl/TextRenderer.h"

namespace engine {
class Graphic;
class Image;
class Text;
class Texture;
}  // namespace engine

namespace engine::gl {

// Draws the UI of the current engine over the scene: every enabled graphic of every root
// canvas, in the event system's drawing order. Canvas world units are screen pixels, so the
// canvases' own scaling (reference 1920 × 1080) carries over to any window size. Images take
// their sprite from a registered texture or a PNG asset of the sprite's name; texts are drawn
// through the TextRenderer at the pixel size the canvas scale gives, as glyph quads from one
// GlyphAtlas (each text's layout cached until it changes). Every graphic goes into one vertex
// buffer; consecutive graphics on the same texture share one draw call, flat ones take the
// white block of the atlas page in use, so a canvas of panels and labels costs one draw call
// per atlas page it touches, sprites and masks (a scissor each) apart. Draw order is kept.
// Needs a current GL context.
class UiRenderer {
 public:
  explicit UiRenderer(int atlasPageSize = GlyphAtlas::kDefaultPageSize,
                      int atlasPages = GlyphAtlas::kDefaultMaxPages);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Compiles the UI shader and makes the buffers; false and one sentence in `error` on failure.
  bool Initialize(std::string& error);
  // Draws onto `framebuffer` (width × height pixels, blending over what is there).
  void Render(unsigned framebuffer, int width, int height);

  // A texture made by code, found by sprites of this name before any file. Registering the
  // name again (after changing the pixels) uploads it anew.
  void RegisterTexture(const std::string& name, std::shared_ptr<const Texture> texture);
  TextRenderer& text() { return text_; }
  GlyphAtlas& atlas() { return atlas_; }
  // Off: every graphic and glyph is its own draw call and flat quads use the 1 × 1 white
  // texture, the plain way to draw that the batched one must match to the pixel.
  void SetBatching(bool on) { batching_ = on; }

  struct Stats {
    int graphics = 0;
    int drawCalls = 0;
    int glyphs = 0;      // glyph quads
    int atlasPages = 0;  // pages the atlas holds
  };
  const Stats& stats() const { return stats_; }

 private:
  struct GlTexture {
    unsigned id = 0;
    int width = 0;
    int height = 0;
  };
  struct CachedText {
    std::string key;  // what the layout was made from
    TextLayout layout;
    std::uint64_t generation = 0;  // the atlas' when laid out
    std::vector<int> pages;        // atlas pages its glyphs are on
    bool seen = false;
  };
  struct Vertex {
    float x = 0.0F;
    float y = 0.0F;
    float u = 0.0F;
    float v = 0.0F;
    float r = 1.0F;
    float g = 1.0F;
    float b = 1.0F;
    float a = 1.0F;
  };
  // A run of triangles with one texture. Where a graphic is clipped, `clip` holds its screen
  // rectangle (x, y, width, height in pixels from the bottom left) for the scissor test.
  struct Batch {
    unsigned texture = 0;
    int atlasPage = -1;   // the texture is this atlas page's (uploaded before drawing)
    bool repeat = false;  // tiled images wrap their uvs; others clamp at the edges
    std::size_t firstIndex = 0;
    std::size_t indexCount = 0;
    std::optional<std::array<int, 4>> clip;
  };

  void AddGraphic(Graphic& graphic);
  void AddText(Text& text);
  unsigned TextureFor(const Image& image);
  // Texture of a sprite made at run time (it carries its own pixels), uploaded once per texture.
  unsigned RuntimeTexture(const std::shared_ptr<const Texture>& texture);
  // Appends a mesh in world (screen) space with `texture` (or the atlas page, when not -1),
  // joining the last batch if it can.
  void Append(std::vector<Vertex>& vertices, const std::vector<std::uint32_t>& indices,
              unsigned texture, int atlasPage, bool repeat,
              const std::optional<std::array<int, 4>>& clip);
  void UploadAtlas();
  static GlTexture Upload(int width, int height, const std::uint8_t* rgba);
  static void Free(GlTexture& texture);

  TextRenderer text_;
  GlyphAtlas atlas_;
  std::vector<GlTexture> atlasTextures_;  // by page
  bool batching_ = true;
  unsigned program_ = 0;
  int screenSizeUniform_ = -1;
  unsigned vao_ = 0;
  unsigned vbo_ = 0;
  unsigned ibo_ = 0;
  unsigned clampSampler_ = 0;
  unsigned repeatSampler_ = 0;
  GlTexture white_;
  std::map<std::string, std::shared_ptr<const Texture>> registered_;
  std::map<std::string, GlTexture> spriteTextures_;  // by sprite name; id 0 when none loaded
  // Run-time textures by address; the weak pointer tells a freed texture from a new one that
  // happens to reuse the address, and lets unused uploads go.
  struct RuntimeUpload {
    std::weak_ptr<const Texture> source;
    GlTexture texture;
  };
  std::map<const Texture*, RuntimeUpload> runtimeTextures_;
  std::optional<std::array<int, 4>> clip_;  // scissor of the graphic being added
  std::map<const Text*, CachedText> texts_;
  std::vector<Vertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<Batch> batches_;
  Stats stats_;
  bool ready_ = false;
};

}  // namespace engine::gl
