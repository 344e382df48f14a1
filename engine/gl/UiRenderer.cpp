/*
 * Turns the UI graphics of a frame into one list of vertices and indices, cut into batches, and
 * draws those batches in order. Render starts each frame by emptying the lists; AddGraphic then
 * converts a graphic to screen space, handing texts on to AddText, and both end in Append, which
 * decides whether a new batch starts. Laying out text can add glyphs to the atlas, so UploadAtlas
 * runs after the last graphic is added and before the first draw. Sprite uploads and text layouts
 * are kept between frames. Initialize must have succeeded before Render draws anything, and the
 * destructor needs the GL context if anything was created.
 */
#include "engine/gl/UiRenderer.h"

#include <epoxy/gl.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"

namespace engine::gl {

namespace {

// Positions arrive in pixels from the bottom left and are mapped to clip space: with a uScreen
// width of 1920, x = 480 gives 480 / 1920 * 2 - 1 = -0.5. The y axis is not flipped, as both
// spaces run upwards.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A white texel leaves the vertex colour as it is, which is why flat graphics need no shader of
// their own.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  fragColor = texture(uTexture, vUv) * vColor;
}
)";

// Returns a shader the caller must delete, or 0 with `error` filled in; the failed shader is
// deleted here.
unsigned Compile(GLenum stage, const char* source, std::string& error) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    std::string log(1024, '\0');
    GLsizei length = 0;
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), &length, log.data());
    // Cuts the buffer to what the driver wrote, so no padding zeros reach the message; the substr
    // below then keeps the first line only, or the whole log if it has no line break.
    log.resize(static_cast<std::size_t>(length));
    error = std::string("The UI shader's ") + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
            " stage did not compile: " + log.substr(0, log.find('\n'));
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Pixels per local unit along the rectangle's x axis.
float WorldScale(const RectTransform& rt) {
  const Vector3 origin = rt.LocalToWorld(Vector3::Zero());
  // Subtracting the transformed origin removes the translation, leaving the length of the
  // transformed x axis.
  const float s = (rt.LocalToWorld(Vector3{1.0F, 0.0F, 0.0F}) - origin).magnitude();
  // A rectangle scaled to nothing reports 1, because AddText divides by this value.
  return s > 1e-6F ? s : 1.0F;
}

// Joins the request fields that shape a layout. Colour and position are left out because AddText
// applies them to the quads each frame, so a fading or moving label keeps its layout. The
// separator keeps neighbours apart: text "a" with font "bc" differs from "ab" with "c".
std::string TextKey(const TextRequest& r) {
  return r.text + '\x1f' + r.font + '\x1f' + std::to_string(r.pixelSize) + '\x1f' +
         std::to_string(static_cast<int>(r.bold) * 2 + static_cast<int>(r.italic)) + '\x1f' +
         std::to_string(std::lround(r.wrapWidth)) + '\x1f' + std::to_string(r.alignX) + '\x1f' +
         std::to_string(r.lineSpacing);
}

}  // namespace

UiRenderer::UiRenderer(int atlasPageSize, int atlasPages) : atlas_(atlasPageSize, atlasPages) {}

// The checks for 0 let this run after Initialize failed halfway or was never called.
UiRenderer::~UiRenderer() {
  for (GlTexture& page : atlasTextures_)
    Free(page);
  for (auto& [name, texture] : spriteTextures_)
    Free(texture);
  for (auto& [address, upload] : runtimeTextures_)
    Free(upload.texture);
  Free(white_);
  if (clampSampler_ != 0) glDeleteSamplers(1, &clampSampler_);
  if (repeatSampler_ != 0) glDeleteSamplers(1, &repeatSampler_);
  if (ibo_ != 0) glDeleteBuffers(1, &ibo_);
  if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
  if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
  if (program_ != 0) glDeleteProgram(program_);
}

bool UiRenderer::Initialize(std::string& error) {
  const unsigned vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
  if (vs == 0) return false;
  const unsigned fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
  if (fs == 0) {
    glDeleteShader(vs);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // The program keeps attached shaders alive, so they can be marked for deletion now and go when
  // the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &linked);
  if (linked == 0) {
    error = "The UI shader did not link.";
    // `program_` stays set for the destructor to delete, while `ready_` stays false and keeps
    // Render from drawing.
    return false;
  }
  screenSizeUniform_ = glGetUniformLocation(program_, "uScreen");
  glUseProgram(program_);
  // Sampler uniforms hold a texture unit, not a texture id; 0 matches the unit Render binds to.
  // The program has to be in use for this call.
  glUniform1i(glGetUniformLocation(program_, "uTexture"), 0);
  glUseProgram(0);

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The vertex array records this binding, and the attribute calls below record `vbo_`, so both
  // buffers must be bound while it is.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  // Eight floats make 32 bytes per vertex: position at byte 0, uv at 8, colour at 16. Changing
  // Vertex means changing these attributes and the shader's inputs.
  constexpr auto kStride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kStride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(offsetof(Vertex, u)));  // NOLINT
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(offsetof(Vertex, r)));  // NOLINT
  glBindVertexArray(0);

  const std::array<std::uint8_t, 4> white{255, 255, 255, 255};
  white_ = Upload(1, 1, white.data());
  // Wrapping belongs to the image, not the texture: one sprite may be tiled here and
  // stretched there.
  for (const auto& [sampler, wrap] :
       {std::pair{&clampSampler_, GL_CLAMP_TO_EDGE}, std::pair{&repeatSampler_, GL_REPEAT}}) {
    // A sampler object bound to a unit overrides the texture's own filter and wrap settings, so
    // one texture can be drawn both ways in the same frame.
    glGenSamplers(1, sampler);
    glSamplerParameteri(*sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(*sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(*sampler, GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(*sampler, GL_TEXTURE_WRAP_T, wrap);
  }
  ready_ = true;
  return true;
}

// Expects width * height * 4 tightly packed bytes. GL copies them, so the caller may release the
// pixels afterwards, but it owns the returned texture and must pass it to Free.
UiRenderer::GlTexture UiRenderer::Upload(int width, int height, const std::uint8_t* rgba) {
  GlTexture t;
  t.width = width;
  t.height = height;
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  // The alignment is context state other code may have changed: at 8, a row 3 pixels wide (12
  // bytes) would be read as 16.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // The default minifying filter expects mipmaps, and only level 0 is uploaded.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
}

void UiRenderer::Free(GlTexture& texture) {
  if (texture.id != 0) glDeleteTextures(1, &texture.id);
  // Clearing the id makes a second Free of the same texture do nothing.
  texture = GlTexture{};
}

// Uploads nothing itself. Dropping the cached entry, a remembered failure included, makes
// TextureFor look the name up again when a sprite next needs it. If an upload exists, this needs
// the GL context.
void UiRenderer::RegisterTexture(const std::string& name, std::shared_ptr<const Texture> texture) {
  registered_[name] = std::move(texture);
  if (auto it = spriteTextures_.find(name); it != spriteTextures_.end()) {
    Free(it->second);
    spriteTextures_.erase(it);
  }
}

unsigned UiRenderer::RuntimeTexture(const std::shared_ptr<const Texture>& texture) {
  RuntimeUpload& entry = runtimeTextures_[texture.get()];
  // A new entry has an empty weak pointer, which locks to null and so differs from `texture`;
  // first use and a reused address take the same path.
  if (entry.source.lock() != texture) {
    Free(entry.texture);
    // Set even when there are no pixels to upload, so such a texture is not tried again and keeps
    // drawing as white.
    entry.source = texture;
    if (texture->hasPixels() && texture->width() > 0 && texture->height() > 0) {
      entry.texture = Upload(texture->width(), texture->height(), texture->pixels().data());
    }
  }
  return entry.texture.id != 0 ? entry.texture.id : white_.id;
}

// Looks in order at the sprite's own texture, the cache by name, registered textures and asset
// files, and falls back to white, so the result can be drawn in each case.
unsigned UiRenderer::TextureFor(const Image& image) {
  if (!image.sprite()) return white_.id;
  if (image.sprite()->texture) return RuntimeTexture(image.sprite()->texture);
  const std::string& name = image.sprite()->name;
  if (auto it = spriteTextures_.find(name); it != spriteTextures_.end()) {
    return it->second.id != 0 ? it->second.id : white_.id;
  }
  GlTexture loaded;
  // A name registered with null, or with a texture that has no pixels, falls through to the file
  // lookup.
  if (auto reg = registered_.find(name);
      reg != registered_.end() && reg->second && reg->second->hasPixels()) {
    loaded = Upload(reg->second->width(), reg->second->height(), reg->second->pixels().data());
  } else if (const auto path = Resources::Find(name)) {
    int w = 0;
    int h = 0;
    int channels = 0;
    // The 4 asks for RGBA whatever the file holds, since Upload reads four bytes per pixel;
    // `channels` receives the file's own count and is not used.
    stbi_uc* pixels = stbi_load(path->string().c_str(), &w, &h, &channels, 4);
    if (pixels != nullptr) {
      loaded = Upload(w, h, pixels);
      stbi_image_free(pixels);
    } else {
      Log::Error("Sprite \"" + name + "\" could not be read from " + path->string() + ": " +
                 stbi_failure_reason() + "; it is drawn as a flat colour");
    }
  } else {
    Log::Error("Sprite \"" + name + "\" not found; it is drawn as a flat colour");
  }
  spriteTextures_[name] = loaded;  // a failure is remembered, so it is logged once
  return loaded.id != 0 ? loaded.id : white_.id;
}

// `indices` count from the mesh's own first vertex. `vertices` is not const because the uvs of a
// flat mesh may be rewritten in place.
void UiRenderer::Append(std::vector<Vertex>& vertices, const std::vector<std::uint32_t>& indices,
                        unsigned texture, int atlasPage, bool repeat,
                        const std::optional<std::array<int, 4>>& clip) {
  if (vertices.empty() || indices.empty()) return;
  if (batching_) {
    if (texture == white_.id && atlasPage < 0) {
      // A flat quad reads the white block of the atlas page drawn last (or the first page), so
      // it stays in the text's draw call.
      atlasPage =
          !batches_.empty() && batches_.back().atlasPage >= 0 ? batches_.back().atlasPage : 0;
      // Atlas batches carry texture 0 and no wrapping, as AddText passes them; other values here
      // would fail the comparison below and split the batch.
      texture = 0;
      repeat = false;
      // WhiteUv takes no page, so the white block has to lie at the same place on each page. All
      // corners get the same point, so the mesh samples one spot.
      const std::array<float, 2> white = atlas_.WhiteUv();
      for (Vertex& v : vertices) {
        v.u = white[0];
        v.v = white[1];
      }
    }
  }
  // Taken before the insert, so indices can be shifted to the shared buffer: with 8 vertices
  // already there, 0, 1, 2, 0, 2, 3 becomes 8, 9, 10, 8, 10, 11.
  const auto base = static_cast<std::uint32_t>(vertices_.size());
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  const std::size_t first = indices_.size();
  for (const std::uint32_t i : indices)
    indices_.push_back(base + i);
  // Batched, runs join while their texture, wrapping and mask agree (a mask is a scissor: a
  // fragment-shader clip would shade all of a large masked image, the minimap, to drop most
  // of it); plain, every mesh is its own draw call.
  if (batching_ && !batches_.empty() && batches_.back().texture == texture &&
      batches_.back().atlasPage == atlasPage && batches_.back().repeat == repeat &&
      batches_.back().clip == clip) {
    // The new indices directly follow that batch's last one, so a larger count covers them. Only
    // the last batch is tried: joining an earlier one would draw this mesh beneath graphics added
    // in between.
    batches_.back().indexCount += indices.size();
  } else {
    batches_.push_back({texture, atlasPage, repeat, first, indices.size(), clip});
  }
}

void UiRenderer::AddGraphic(Graphic& graphic) {
  RectTransform* rt = graphic.rectTransform();
  if (rt == nullptr) return;
  const float groupAlpha = CanvasGroup::AlphaAt(graphic.gameObject());
  // A fully faded group is left out before any mesh is built or text laid out.
  if (groupAlpha <= 0.0F) return;
  // A graphic under masks is scissored to their overlap, and not drawn when that is empty.
  clip_.reset();
  if (const std::optional<UiRect> rect = graphic.clipRect()) {
    if (rect->IsEmpty()) return;
    // The edges are rounded outwards so partly covered pixels stay visible: x 10.4 with width 5.2
    // ends at 15.6, giving x0 = 10, x1 = 16 and a scissor 6 wide.
    const auto x0 = static_cast<int>(std::floor(rect->x));
    const auto y0 = static_cast<int>(std::floor(rect->y));
    const auto x1 = static_cast<int>(std::ceil(rect->x + rect->width));
    const auto y1 = static_cast<int>(std::ceil(rect->y + rect->height));
    clip_ = std::array<int, 4>{x0, y0, x1 - x0, y1 - y0};
  }
  // Texts leave before BuildMesh, as their quads come from the atlas; AddText reads `clip_` set
  // above and applies the group alpha itself.
  if (auto* text = dynamic_cast<Text*>(&graphic)) {
    AddText(*text);
    return;
  }
  const UiMesh mesh = graphic.BuildMesh();
  if (mesh.triangleCount() == 0) return;
  std::vector<Vertex> vertices;
  vertices.reserve(mesh.vertices().size());
  for (const UiVertex& v : mesh.vertices()) {
    const Vector3 world = rt->LocalToWorld(v.position);
    // UI uvs run up from the bottom; textures are stored top row first.
    vertices.push_back({world.x, world.y, v.uv.x, 1.0F - v.uv.y, v.color.r, v.color.g, v.color.b,
                        v.color.a * groupAlpha});
  }
  // A graphic that is neither a text nor an image is drawn with the white texture, so its vertex
  // colours show unchanged.
  auto* image = dynamic_cast<Image*>(&graphic);
  const bool tiled = image != nullptr && image->type() == ImageType::kTiled;
  Append(vertices, mesh.indices(), image != nullptr ? TextureFor(*image) : white_.id, -1, tiled,
         clip_);
  ++stats_.graphics;
}

void UiRenderer::AddText(Text& text) {
  // Returning before the cache is touched leaves an old entry unseen, so Render drops it at the
  // end of the collection.
  if (text.text().empty()) return;
  RectTransform* rt = text.rectTransform();
  const float scale = WorldScale(*rt);
  const UiRect rect = rt->rect();
  const Vector2 anchor = AnchorFraction(text.alignment());

  TextRequest request;
  request.text = text.text();
  request.font = text.font();
  request.bold =
      text.fontStyle() == FontStyle::kBold || text.fontStyle() == FontStyle::kBoldAndItalic;
  request.italic =
      text.fontStyle() == FontStyle::kItalic || text.fontStyle() == FontStyle::kBoldAndItalic;
  // Glyphs are made at their size on screen instead of being stretched: font size 20 at scale 1.5
  // asks for 30 pixels. The minimum of 1 covers texts scaled down to almost nothing.
  request.pixelSize =
      std::max(1, static_cast<int>(std::lround(static_cast<float>(text.fontSize()) * scale)));
  request.wrapWidth = rect.width * scale;
  request.alignX = anchor.x;
  request.lineSpacing = text.lineSpacing();

  // Entries are found by address, but the key decides whether a layout is reused, so a new text at
  // an old address does not inherit the wrong one.
  CachedText& cached = texts_[&text];
  cached.seen = true;
  const std::string key = TextKey(request);
  if (cached.key != key || cached.generation != atlas_.generation() || !cached.layout.complete) {
    // Shaped and laid out again only when the label changes (a speedometer: every frame), the
    // atlas cleared a page under it or had no room for all of it; glyphs are rasterised once.
    cached.layout = text_.Layout(request, atlas_);
    cached.key = key;
    // Read after Layout, which works on the atlas and may change it; an older value would not
    // match next frame and would force another layout.
    cached.generation = atlas_.generation();
    cached.pages.clear();
    for (const GlyphQuad& q : cached.layout.glyphs) {
      if (std::find(cached.pages.begin(), cached.pages.end(), q.page) == cached.pages.end()) {
        cached.pages.push_back(q.page);
      }
    }
  } else {
    // A reused layout requests no glyphs, so its pages are reported as in use here.
    for (const int page : cached.pages)
      atlas_.Touch(page);
  }
  const TextLayout& layout = cached.layout;
  if (layout.empty() || layout.glyphs.empty()) return;

  // The block is placed by the alignment inside the rectangle, in local units, then snapped to
  // whole screen pixels so glyphs stay sharp; glyphs are whole pixels from its top left.
  const float w = static_cast<float>(layout.width) / scale;
  const float h = static_cast<float>(layout.height) / scale;
  // The anchor shares out the free space: a block 80 wide in a rectangle 200 wide at 0.5 starts 60
  // from the left. As y runs up, an anchor.y of 1 puts the block at the top.
  const Vector2 min{rect.x + (rect.width - w) * anchor.x, rect.y + (rect.height - h) * anchor.y};
  Vector3 origin = rt->LocalToWorld(Vector3{min.x, min.y, 0.0F});
  origin.x = std::round(origin.x);
  origin.y = std::round(origin.y);
  // The unrounded corner again: measuring the steps below from the snapped origin would spread its
  // rounding error over them and alter the glyph size.
  const Vector3 base = rt->LocalToWorld(Vector3{min.x, min.y, 0.0F});
  // The screen step for one layout pixel along the text, with `uy` the same upwards. Under a
  // uniform scale each is one pixel long, and both follow the rectangle's rotation.
  const Vector3 ux =
      (rt->LocalToWorld(Vector3{min.x + w, min.y, 0.0F}) - base) / static_cast<float>(layout.width);
  const Vector3 uy = (rt->LocalToWorld(Vector3{min.x, min.y + h, 0.0F}) - base) /
                     static_cast<float>(layout.height);
  // Glyph offsets count down from the top of the block, while the origin is its bottom left.
  const Vector3 top = origin + uy * static_cast<float>(layout.height);
  Color c = text.color();
  c.a *= CanvasGroup::AlphaAt(text.gameObject());
  // Turns atlas pixels into uvs: on a page 1024 pixels wide, pixel 64 becomes 0.0625.
  const float texel = 1.0F / static_cast<float>(atlas_.pageSize());
  // One buffer serves all glyphs; each pass overwrites its four corners, and Append copies them.
  std::vector<Vertex> quad(4);
  // Corners run bottom left, top left, top right, bottom right; the two triangles share the
  // diagonal from 0 to 2.
  static const std::vector<std::uint32_t> kQuadIndices{0, 1, 2, 0, 2, 3};
  for (const GlyphQuad& q : layout.glyphs) {
    const Vector3 tl = top + ux * static_cast<float>(q.x) - uy * static_cast<float>(q.y);
    const Vector3 bl = tl - uy * static_cast<float>(q.height);
    const Vector3 br = bl + ux * static_cast<float>(q.width);
    const Vector3 tr = tl + ux * static_cast<float>(q.width);
    const float u0 = static_cast<float>(q.u) * texel;
    const float u1 = static_cast<float>(q.u + q.width) * texel;
    const float v0 = static_cast<float>(q.v) * texel;
    const float v1 = static_cast<float>(q.v + q.height) * texel;
    // The bottom corners take the larger v, because atlas rows are stored from the top down.
    quad[0] = {bl.x, bl.y, u0, v1, c.r, c.g, c.b, c.a};
    quad[1] = {tl.x, tl.y, u0, v0, c.r, c.g, c.b, c.a};
    quad[2] = {tr.x, tr.y, u1, v0, c.r, c.g, c.b, c.a};
    quad[3] = {br.x, br.y, u1, v1, c.r, c.g, c.b, c.a};
    Append(quad, kQuadIndices, 0, q.page, false, clip_);
    ++stats_.glyphs;
  }
  ++stats_.graphics;
}

// Brings the GL copies level with the atlas. Pages are visited in order and new ones appended, so
// a page number is also its index in `atlasTextures_`.
void UiRenderer::UploadAtlas() {
  const int side = atlas_.pageSize();
  for (int i = 0; i < atlas_.pageCount(); ++i) {
    GlyphAtlas::Page& page = atlas_.page(i);
    if (i >= static_cast<int>(atlasTextures_.size())) {
      atlasTextures_.push_back(Upload(side, side, page.rgba.data()));
    } else if (page.dirtyTop < page.dirtyBottom) {
      // Only the rows glyphs were added to since the last frame.
      glBindTexture(GL_TEXTURE_2D, atlasTextures_[static_cast<std::size_t>(i)].id);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      // With rows 100 to 140 dirty on a page 1024 wide, 40 rows are sent, starting at byte 100 *
      // 1024 * 4 = 409600.
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, page.dirtyTop, side, page.dirtyBottom - page.dirtyTop,
                      GL_RGBA, GL_UNSIGNED_BYTE,
                      page.rgba.data() + static_cast<std::size_t>(page.dirtyTop) *
                                             static_cast<std::size_t>(side) * 4);
      glBindTexture(GL_TEXTURE_2D, 0);
    }
    // Equal bounds mean nothing is pending; a page uploaded whole needs this too, or its rows
    // would be sent again next frame.
    page.dirtyTop = 0;
    page.dirtyBottom = 0;
  }
}

void UiRenderer::Render(unsigned framebuffer, int width, int height) {
  stats_ = {};
  // The statistics are already cleared, so a frame that is skipped reports zeros.
  if (!ready_ || width <= 0 || height <= 0 || !Engine::HasCurrent()) return;
  EventSystem* events = Engine::Current().FindModule<EventSystem>();
  if (events == nullptr) return;
  for (Canvas* canvas : events->Canvases())
    canvas->Refresh();

  vertices_.clear();
  indices_.clear();
  batches_.clear();
  atlas_.BeginFrame();
  for (auto& [t, cached] : texts_)
    cached.seen = false;
  for (Graphic* graphic : events->GraphicsInDrawOrder()) {
    if (graphic->isActiveAndEnabled()) AddGraphic(*graphic);
  }
  // Texts that were not drawn this frame (destroyed, hidden) drop their layouts.
  for (auto it = texts_.begin(); it != texts_.end();) {
    // This also covers texts in a fully faded group or under an empty mask, since AddGraphic
    // returns before reaching AddText.
    it = it->second.seen ? std::next(it) : texts_.erase(it);
  }
  // Uploads of run-time textures nobody holds any more are given back.
  for (auto it = runtimeTextures_.begin(); it != runtimeTextures_.end();) {
    if (it->second.source.expired()) {
      Free(it->second.texture);
      it = runtimeTextures_.erase(it);
    } else {
      ++it;
    }
  }
  stats_.atlasPages = atlas_.pageCount();
  // With nothing to draw, the framebuffer binding and other drawing state are left alone, and
  // changed atlas rows wait for a later frame.
  if (batches_.empty()) return;
  UploadAtlas();

  // Only these two switches are restored at the end. Blending and the scissor test are left off,
  // and the framebuffer and viewport stay as set here.
  const GLboolean depthWasOn = glIsEnabled(GL_DEPTH_TEST);
  const GLboolean cullWasOn = glIsEnabled(GL_CULL_FACE);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  // Draw order alone decides what lies on top, so a depth test would only interfere.
  glDisable(GL_DEPTH_TEST);
  // Glyph corners run clockwise, which GL treats as back-facing by default, so culling could
  // remove the text; mirrored rectangles also reverse their winding.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Colour blends over the scene; alpha adds coverage, so a transparent capture keeps the UI.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glUniform2f(screenSizeUniform_, static_cast<float>(width), static_cast<float>(height));
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
               vertices_.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t)), indices_.data(),
               GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  for (const Batch& batch : batches_) {
    // Set for each batch, so the scissor of a masked graphic does not carry over to the next one.
    // The box counts from the bottom left, like the UI's coordinates.
    if (batch.clip) {
      glEnable(GL_SCISSOR_TEST);
      glScissor((*batch.clip)[0], (*batch.clip)[1], (*batch.clip)[2], (*batch.clip)[3]);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    // Atlas batches hold a page number because a page added this frame had no texture until
    // UploadAtlas ran.
    glBindTexture(GL_TEXTURE_2D, batch.atlasPage >= 0
                                     ? atlasTextures_[static_cast<std::size_t>(batch.atlasPage)].id
                                     : batch.texture);
    glBindSampler(0, batch.repeat ? repeatSampler_ : clampSampler_);
    // With a buffer bound, the last argument is a byte offset: a batch starting at index 6 begins
    // at byte 24.
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(batch.firstIndex * sizeof(std::uint32_t)));  // NOLINT
    ++stats_.drawCalls;
  }
  glDisable(GL_SCISSOR_TEST);
  // A sampler left on unit 0 would override the filter and wrap settings of textures that later
  // drawing binds there.
  glBindSampler(0, 0);
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_BLEND);
  if (depthWasOn == GL_TRUE) glEnable(GL_DEPTH_TEST);
  if (cullWasOn == GL_TRUE) glEnable(GL_CULL_FACE);
}

}  // namespace engine::gl
