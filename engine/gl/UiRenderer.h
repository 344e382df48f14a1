#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
// through the TextRenderer at the pixel size the canvas scale gives, cached until they change.
// Consecutive graphics with the same texture share one draw call. Needs a current GL context.
class UiRenderer {
 public:
  UiRenderer();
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

  struct Stats {
    int graphics = 0;
    int drawCalls = 0;
  };
  const Stats& stats() const { return stats_; }

 private:
  struct GlTexture {
    unsigned id = 0;
    int width = 0;
    int height = 0;
  };
  struct CachedText {
    std::string key;  // what the image was drawn from
    GlTexture texture;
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
  // Appends a mesh in world (screen) space with `texture`, joining the last batch if it can.
  void Append(const std::vector<Vertex>& vertices, const std::vector<std::uint32_t>& indices,
              unsigned texture, bool repeat, const std::optional<std::array<int, 4>>& clip);
  static GlTexture Upload(int width, int height, const std::uint8_t* rgba);
  static void Free(GlTexture& texture);

  TextRenderer text_;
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
