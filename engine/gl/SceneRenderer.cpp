#include "engine/gl/SceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <numbers>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/ShaderGlobals.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gl/EffectsRenderer.h"
#include "engine/gl/GpuMesh.h"
#include "engine/gl/GpuResources.h"
#include "engine/gl/LightList.h"
#include "engine/gl/LineMesh.h"
#include "engine/gl/Matrix4.h"
#include "engine/gl/RenderInterpolation.h"
#include "engine/gl/RenderQuality.h"
#include "engine/gl/SceneShaders.h"
#include "engine/gl/ShaderProgram.h"
#include "engine/gl/ShadowCache.h"
#include "engine/gl/Window.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/CullingGrid.h"
#include "engine/render/LensFlare.h"
#include "engine/render/Light.h"
#include "engine/render/LightEnvironment.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine::gl {

namespace {

constexpr std::string_view kReflectionKeyword = "GLOBALREFLECTION_ON";
// A share of a cached shadow map counts a caster's fill as triangles: the software rasteriser
// fills about this many depth texels in the time it sets up a triangle.
constexpr float kTexelsPerTriangle = 64.0F;
// A caster of at most this many triangles whose fill is over a share's budget (the ground) is
// drawn in up to kMostBands bands of the map's rows, all its triangles each time; a bigger one
// is cut by its triangles.
constexpr int kBandTriangles = 512;
constexpr int kMostBands = 16;
constexpr std::string_view kBakedKeyword = "DISABLEBAKE_ON";

// The sky of this frame (the day cycle's, or the noon default); the ambient light, fog and
// reflections use the same colours.
LightEnvironment::Sky CurrentSky() {
  if (const LightEnvironment* environment = LightEnvironment::Find()) return environment->sky;
  return LightEnvironment::Sky{};
}

// One camera's view of this frame.
struct View {
  Vector3 position;
  Quaternion rotation;
  Matrix4 view;
  Matrix4 projection;
  Matrix4 viewProjection;
  CullVolume volume;  // the frustum and the quality's draw distance
  float drawDistance = 0.0F;

  bool Sees(Vector3 centre, float radius) const { return volume.Sees(centre, radius); }
};

// Returns the length of the longest basis column, the largest factor by which the matrix stretches
// an axis. A scale of (1, 2, 3) gives 3, so a bounding radius multiplied by it still covers a mesh
// scaled unevenly.
float MaxScale(const Matrix4& m) {
  float best = 0.0F;
  for (int c = 0; c < 3; ++c) {
    best =
        std::max(best, m.at(0, c) * m.at(0, c) + m.at(1, c) * m.at(1, c) + m.at(2, c) * m.at(2, c));
  }
  return std::sqrt(best);
}

// Inverse of a perspective or orthographic view-projection, for the sky's view rays.
Matrix4 Inverse(const Matrix4& a) {
  // Gauss-Jordan on a copy; the matrices here are always invertible.
  std::array<std::array<double, 8>, 4> w{};
  // The left half of w holds the matrix and the right half the identity. Row operations that turn
  // the left half into the identity turn the right half into the inverse.
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c)
      w[r][c] = a.at(r, c);
    w[r][4 + r] = 1.0;
  }
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 4; ++r) {
      // Takes the largest entry left in the column as pivot. A zero on the diagonal would
      // otherwise stop the elimination, and a tiny one would magnify rounding errors.
      if (std::fabs(w[r][c]) > std::fabs(w[pivot][c])) pivot = r;
    }
    std::swap(w[c], w[pivot]);
    const double p = w[c][c];
    if (std::fabs(p) < 1e-20) return Matrix4::Identity();
    for (double& v : w[c])
      v /= p;
    // Clears the column above the pivot as well as below it, so no back substitution is needed
    // afterwards.
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      const double f = w[r][c];
      for (int k = 0; k < 8; ++k)
        w[r][k] -= f * w[c][k];
    }
  }
  Matrix4 out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c)
      out.at(r, c) = static_cast<float>(w[r][4 + c]);
  }
  return out;
}

const char* ErrorName(GLenum e) {
  switch (e) {
    case GL_INVALID_ENUM:
      return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
      return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
      return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
      return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
      return "GL_OUT_OF_MEMORY";
    default:
      return "unknown error";
  }
}

// glUniform calls write to the program in use, so p must be current before this is called. Alpha
// is not passed on.
void SetColorUniform(ShaderProgram& p, const char* name, Color c) {
  glUniform3f(p.Uniform(name), c.r, c.g, c.b);
}

void SetVectorUniform(ShaderProgram& p, const char* name, Vector3 v) {
  glUniform3f(p.Uniform(name), v.x, v.y, v.z);
}

// Batches are drawn in key order: by mesh, then sub-mesh, then texture.
struct BatchKey {
  const GpuMesh* mesh = nullptr;
  int subMesh = 0;
  unsigned texture = 0;
  bool twoSided = false;  // shadow casters of ShadowCastingMode::kTwoSided
  // A run of the sub-mesh's triangles (a share of a cached shadow map); 0 triangles: all.
  int firstTriangle = 0;
  int triangles = 0;
  // Rows of the target it may write ([bandFirst, bandEnd), a band of a cached map for a
  // caster that covers much of it); bandEnd 0: all.
  int bandFirst = 0;
  int bandEnd = 0;
  bool operator<(const BatchKey& o) const {
    return std::tie(mesh, subMesh, texture, twoSided, firstTriangle, triangles, bandFirst,
                    bandEnd) < std::tie(o.mesh, o.subMesh, o.texture, o.twoSided, o.firstTriangle,
                                        o.triangles, o.bandFirst, o.bandEnd);
  }
};

// The distance runs from the camera to the centre of the object's bounds and is the sort key in
// DrawTransparent.
struct TransparentItem {
  float distance = 0.0F;
  BatchKey key;
  InstanceData data{};
};

// The cached bake of one renderer whose blend shapes are in use. The source is a weak pointer, so
// the cache neither keeps a mesh alive nor takes a new mesh for one that is gone.
struct SkinState {
  std::weak_ptr<Mesh> source;
  std::vector<float> weights;
  Mesh baked;
  // These two mirror the vertices last sent to the GPU; SkinnedMeshFor compares a new bake with
  // them to find what changed.
  std::vector<Vector3> lastPositions;
  std::vector<Vector3> lastNormals;
  std::unique_ptr<GpuMesh> gpu;
  std::int64_t lastFrame = 0;
};

// An occlusion query whose answer arrives in a later frame, with the fade driven by it. While
// pending is set, the query has been issued but not read, and it must not be started again.
struct FlareState {
  GLuint query = 0;
  bool pending = false;
  bool visible = false;  // the last query's answer
  float visibility = 0.0F;
  std::int64_t lastFrame = 0;
};

// The position is in screen space from -1 to 1, and u and v run from -1 to 1 across the sprite.
// CreateObjects describes this layout to GL, so a change to the fields must be made there too.
struct FlareVertex {
  float x, y, u, v, r, g, b, a;
};

struct SunSetup {
  const Light* light = nullptr;
  Vector3 direction{0.0F, -1.0F, 0.0F};
  Color color = Color::Black();
  bool shadows = false;
  Matrix4 viewProjection;  // world to the shadow map's clip space
  Matrix4 lightView;
  float halfSize = 0.0F;
  float texelWorld = 0.0F;
  CullVolume casters;  // the shadow map's box: only what lies in it can cast into the map
  Vector3 viewCentre;  // the sphere round the view the map must cover, before snapping
  float viewRadius = 0.0F;
  float behind = 0.0F;  // metres towards the sun beyond the sphere whose casters count
  // With the static shadow cached: static casters come from the cached map (drawn again only
  // when `cache.render`), and the frame's map is a copy of part of it.
  bool cached = false;
  ShadowCache::Plan cache;
  CullVolume cacheCasters;  // the cached map's box
};

// A static renderer as the grid filed it.
struct StaticEntry {
  Renderer* renderer = nullptr;
  Matrix4 world;
};

}  // namespace

struct SceneRenderer::Impl {
  bool initialized = false;
  std::unique_ptr<ShaderProgram> lit;
  std::unique_ptr<ShaderProgram> shadow;
  std::unique_ptr<ShaderProgram> sky;
  LightList lightList;
  std::unique_ptr<ShaderProgram> color;
  std::unique_ptr<ShaderProgram> flare;
  // Keyed by shader name, with the vertex source first and the fragment source second.
  std::map<std::string, std::pair<std::string, std::string>, std::less<>> overrides;

  GpuResources resources;
  GLuint instanceBuffer = 0;
  // Has no attributes. A core profile context refuses to draw without a vertex array bound, even
  // when the vertex shader reads no buffers, as for the sky.
  GLuint emptyVao = 0;
  GLuint colorVao = 0;
  GLuint colorBuffer = 0;
  GLuint flareVao = 0;
  GLuint flareBuffer = 0;
  GLuint whiteTexture = 0;
  GLuint shadowFbo = 0;
  GLuint shadowTexture = 0;
  // Side of the allocated shadow map in texels. It starts at 0 so that the first EnsureShadowMap
  // call always allocates.
  int shadowSize = 0;
  GLuint msaaFbo = 0;
  GLuint msaaColor = 0;
  GLuint msaaDepth = 0;
  int msaaWidth = 0;
  int msaaHeight = 0;
  int msaaSamples = 0;
  int maxSamples = 0;

  RenderStats stats;
  std::int64_t frame = 0;
  RenderQuality quality;
  bool reflections = false;
  bool baked = false;
  RenderInterpolation* interpolation = nullptr;
  EffectsRenderer effects;  // particles and skid marks

  // Gather empties the lists but leaves the keys, so a batch that returns next frame reuses its
  // vector's memory.
  std::map<BatchKey, std::vector<InstanceData>> opaque;
  std::map<BatchKey, std::vector<InstanceData>> casters;
  std::vector<TransparentItem> transparent;
  // Scratch for instance uploads, shared by DrawBatches and DrawTransparent. Each clears it first,
  // so its contents mean nothing between calls.
  std::vector<InstanceData> upload;
  std::vector<ColorVertex> lineVertices;
  std::vector<FlareVertex> flareVertices;
  // The renderer's address serves only as a key and is never followed from here, so an entry may
  // outlive its renderer until EndFrame drops it. The flares map works the same way.
  std::unordered_map<const SkinnedMeshRenderer*, SkinState> skins;
  std::unordered_map<const LensFlare*, FlareState> flares;
  std::set<GLenum> reportedErrors;
  // Each camera's pose as of its last drawing, before any interpolation correction; MakeView uses
  // it to tell whether the camera moved.
  std::unordered_map<const Camera*, std::pair<Vector3, Quaternion>> cameraPoses;

  // Static renderers: filed once in the grid (again when the registry's static version moves);
  // those the grid cannot hold (no mesh yet, lines, skinned) are walked with the moving ones.
  CullingGrid staticGrid;
  std::vector<StaticEntry> statics;
  std::vector<Renderer*> staticOthers;
  std::uint64_t staticVersion = ~std::uint64_t{0};
  std::vector<int> seenStatics;
  std::vector<int> castingStatics;
  std::vector<std::uint8_t> staticMarks;  // per entry: 1 seen, 2 casts

  // The static city's shadow, kept between frames (see ShadowCache); the casters the shown
  // map and the next one hold and what each looked like when taken, so switching one off or
  // on draws it again; the next map's casters still to draw, a share a frame.
  bool shadowCacheOn = true;
  int shadowCacheBudget = kShadowCacheBudget;
  int shadowCacheFrames = kShadowCacheFrames;
  int nextBudget = 0;  // this map's share a frame: the budget, or more to end in time
  ShadowCache shadowCache;
  std::map<BatchKey, std::vector<InstanceData>> staticCasters;
  std::vector<std::pair<int, std::uint64_t>> cachedCasters;
  std::vector<std::pair<int, std::uint64_t>> nextCasters;
  std::size_t nextCursor = 0;
  int nextTriangle = 0;  // of the caster at the cursor, the first not drawn yet
  int nextBand = 0;      // ... or its first band of the map's rows not drawn yet

  ~Impl();
  bool Build(const SceneShaderSource& source, std::unique_ptr<ShaderProgram>& out,
             std::string& error);
  bool CreateObjects(std::string& error);
  void BeginFrame();
  void EndFrame(std::chrono::steady_clock::time_point start);
  void RenderCameras(const std::vector<Camera*>& cameras, unsigned framebuffer, int width,
                     int height);
  bool EnsureMsaa(int width, int height, int samples);
  void EnsureShadowMap(int size);
  void DrawCamera(Camera& camera, int width, int height, unsigned framebuffer);
  View MakeView(const Camera& camera, int width, int height);
  SunSetup SetUpSun(const View& view, const Camera& camera) const;
  Matrix4 WorldMatrix(const Transform& t) const;
  const GpuMesh* SkinnedMeshFor(const SkinnedMeshRenderer& renderer);
  void Gather(const Camera& camera, const View& view, const SunSetup& sun,
              std::vector<const LineRenderer*>& lines);
  void RefreshStatics();
  void Submit(const Renderer& r, const GpuMesh& gpu, const Matrix4& world, const View& view,
              bool drawn, std::map<BatchKey, std::vector<InstanceData>>* castInto);
  void PlanShadowCache(SunSetup& sun, const Camera& camera);
  std::uint64_t CasterSignature(const Renderer& r, const Camera& camera);
  void TakeNextCasters(const Camera& camera, const SunSetup& sun);
  float Footprint(const StaticEntry& e, const GpuMesh& gpu, const ShadowCache::Plan& plan) const;
  static int Triangles(const Renderer& r, const GpuMesh& gpu);
  bool TakeCacheShare(const Camera& camera, const ShadowCache::Plan& plan);
  void DrawBatches(std::map<BatchKey, std::vector<InstanceData>>& batches, bool bindTextures);
  void DrawShadowPass(const SunSetup& sun);
  void DrawSky(const View& view, const SunSetup& sun);
  void SetLitUniforms(const View& view, const SunSetup& sun, const Camera& camera);
  void SetPointLightUniforms(const View& view);
  void DrawLines(const View& view, const std::vector<const LineRenderer*>& lines);
  void DrawTransparent(const View& view);
  void DrawFlares(const View& view, int width, int height);
  void CountEffects(EffectsRenderer::Counts counts) {
    stats.drawCalls += counts.drawCalls;
    stats.triangles += counts.triangles;
  }
  void CountDraw(const GpuMesh& mesh, int subMesh, int instances) {
    ++stats.drawCalls;
    stats.triangles += mesh.range(subMesh).count / 3 * instances;
  }
};

SceneRenderer::Impl::~Impl() {
  // GL names can be deleted only while a context is current. Testing instanceBuffer as well covers
  // an Initialize that failed inside CreateObjects, after some objects had been made. Names that
  // are still 0 are ignored by the glDelete calls.
  if ((!initialized && instanceBuffer == 0) || !Window::HasCurrentContext()) return;
  const GLuint buffers[] = {instanceBuffer, colorBuffer, flareBuffer};
  glDeleteBuffers(3, buffers);
  const GLuint arrays[] = {emptyVao, colorVao, flareVao};
  glDeleteVertexArrays(3, arrays);
  const GLuint textures[] = {whiteTexture, shadowTexture};
  glDeleteTextures(2, textures);
  if (shadowFbo != 0) glDeleteFramebuffers(1, &shadowFbo);
  if (msaaFbo != 0) glDeleteFramebuffers(1, &msaaFbo);
  const GLuint renderbuffers[] = {msaaColor, msaaDepth};
  glDeleteRenderbuffers(2, renderbuffers);
  for (auto& [flareKey, state] : flares)
    glDeleteQueries(1, &state.query);
}

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, because destroying the owning pointer needs its
// definition.
SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::SetShadowCache(bool on) {
  impl_->shadowCacheOn = on;
  if (!on) impl_->shadowCache.Invalidate();
}
bool SceneRenderer::shadowCache() const {
  return impl_->shadowCacheOn;
}
int SceneRenderer::shadowCacheRenders() const {
  return impl_->shadowCache.renders();
}
void SceneRenderer::SetShadowCacheBudget(int triangles, int mostFrames) {
  impl_->shadowCacheBudget = triangles;
  impl_->shadowCacheFrames = std::max(mostFrames, 1);
}
bool SceneRenderer::shadowCacheDrawing() const {
  return impl_->shadowCache.drawing();
}
std::vector<std::uint32_t> SceneRenderer::ReadShadowCacheForTests() const {
  return impl_->shadowCache.ReadShown();
}

bool SceneRenderer::initialized() const {
  return impl_->initialized;
}
const SceneRenderer::RenderStats& SceneRenderer::stats() const {
  return impl_->stats;
}

// Has an effect only before Initialize succeeds, since the sources are read when the programs are
// built. A second override of the same name replaces the first.
void SceneRenderer::OverrideShaderForTests(std::string name, std::string vertexSource,
                                           std::string fragmentSource) {
  impl_->overrides[std::move(name)] = {std::move(vertexSource), std::move(fragmentSource)};
}

// Picks the override for this shader name if there is one, else the built-in source. The string
// views point into the map or into source, so neither may change until the build returns.
bool SceneRenderer::Impl::Build(const SceneShaderSource& source,
                                std::unique_ptr<ShaderProgram>& out, std::string& error) {
  const auto o = overrides.find(source.name);
  const std::string_view vertex =
      o != overrides.end() ? std::string_view(o->second.first) : std::string_view(source.vertex);
  const std::string_view fragment =
      o != overrides.end() ? std::string_view(o->second.second) : std::string_view(source.fragment);
  out = ShaderProgram::Build(source.name, vertex, fragment, error);
  return out != nullptr;
}

// Makes the GL objects that live as long as the renderer; the multisampled buffers wait until
// EnsureMsaa needs them. Errors are checked once at the end, which works because Initialize has
// emptied the error queue beforehand.
bool SceneRenderer::Impl::CreateObjects(std::string& error) {
  glGenBuffers(1, &instanceBuffer);
  glGenVertexArrays(1, &emptyVao);

  glGenVertexArrays(1, &colorVao);
  glGenBuffers(1, &colorBuffer);
  glBindVertexArray(colorVao);
  // glVertexAttribPointer records the buffer bound at that moment in the vertex array. The buffer
  // must therefore be bound first, and later draws only have to refill it with glBufferData.
  glBindBuffer(GL_ARRAY_BUFFER, colorBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                        reinterpret_cast<const void*>(offsetof(ColorVertex, r)));

  // Eight floats make a stride of 32 bytes, with the position at byte 0, u and v at 8 and the
  // colour at 16.
  glGenVertexArrays(1, &flareVao);
  glGenBuffers(1, &flareBuffer);
  glBindVertexArray(flareVao);
  glBindBuffer(GL_ARRAY_BUFFER, flareBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(FlareVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(FlareVertex),
                        reinterpret_cast<const void*>(offsetof(FlareVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(FlareVertex),
                        reinterpret_cast<const void*>(offsetof(FlareVertex, r)));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  // One white texel, bound in place of a texture for materials that have none, so that the sampler
  // does not read whatever an earlier batch left bound.
  glGenTextures(1, &whiteTexture);
  glBindTexture(GL_TEXTURE_2D, whiteTexture);
  const std::array<std::uint8_t, 4> white{255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);

  glGenFramebuffers(1, &shadowFbo);
  glGenTextures(1, &shadowTexture);
  EnsureShadowMap(1);  // the sampler always has a depth texture bound, even without shadows

  // EnsureMsaa lowers any request to this limit, since asking GL for more samples than it supports
  // is an error.
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  const GLenum e = glGetError();
  if (e != GL_NO_ERROR) {
    error = std::string("The scene renderer could not create its GL objects: ") + ErrorName(e);
    return false;
  }
  return true;
}

bool SceneRenderer::Initialize(std::string& error) {
  Impl& m = *impl_;
  if (m.initialized) return true;
  while (glGetError() != GL_NO_ERROR) {
  }
  const bool ok = m.Build(kLitShader, m.lit, error) && m.Build(kShadowShader, m.shadow, error) &&
                  m.Build(kSkyShader, m.sky, error) && m.Build(kColorShader, m.color, error) &&
                  m.Build(kFlareShader, m.flare, error) && m.CreateObjects(error) &&
                  m.effects.Initialize(error);
  if (!ok) {
    Log::Error(error);
    return false;
  }
  m.lit->Use();
  glUniform1i(m.lit->Uniform("uShadowMap"), 0);
  glUniform1i(m.lit->Uniform("uMainTex"), 1);
  glUseProgram(0);
  m.initialized = true;
  return true;
}

// Gives the same texture name new storage when the size changes. It leaves framebuffer 0 bound and
// the active unit without a texture, so callers must bind what they need afterwards.
void SceneRenderer::Impl::EnsureShadowMap(int size) {
  if (size == shadowSize) return;
  shadowSize = size;
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Makes a lookup return the result of a depth comparison instead of the depth: lit when the
  // reference is no farther than the stored value. With linear filtering, neighbouring results may
  // be blended, which softens the edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
  // The framebuffer has no colour attachment, and without these two calls some GL versions treat
  // it as incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns true when a multisampled framebuffer of this size is ready to draw into. The request is
// capped by the driver: 8 samples on a driver with a limit of 4 become 4, and fewer than 2 means
// no anti-aliasing.
bool SceneRenderer::Impl::EnsureMsaa(int width, int height, int samples) {
  samples = std::min(samples, maxSamples);
  if (samples < 2) return false;
  if (msaaFbo != 0 && width == msaaWidth && height == msaaHeight && samples == msaaSamples) {
    return true;
  }
  if (msaaFbo == 0) {
    glGenFramebuffers(1, &msaaFbo);
    glGenRenderbuffers(1, &msaaColor);
    glGenRenderbuffers(1, &msaaDepth);
  }
  msaaWidth = width;
  msaaHeight = height;
  msaaSamples = samples;
  glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            msaaDepth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Forgetting the sample count keeps the reuse test above from matching, so the next call tries
  // again instead of handing out an incomplete framebuffer.
  if (!complete) msaaSamples = 0;
  return complete;
}

// Runs once per render call, before any camera, so that all cameras of the call share the same
// quality, keywords and interpolation step. The frame counter it advances is what the caches
// measure their age by.
void SceneRenderer::Impl::BeginFrame() {
  ++frame;
  stats = {};
  quality = RenderQuality::ForLevel(Platform::qualityLevel());
  reflections = ShaderGlobals::IsKeywordEnabled(kReflectionKeyword);
  baked = ShaderGlobals::IsKeywordEnabled(kBakedKeyword);
  resources.BeginFrame();
  interpolation = nullptr;
  if (Engine::HasCurrent()) {
    Engine& engine = Engine::Current();
    interpolation = engine.FindModule<RenderInterpolation>();
    if (interpolation == nullptr) {
      // The sampler must step after physics, so the physics module is made first.
      engine.Module<PhysicsWorld>();
      interpolation = &engine.Module<RenderInterpolation>();
    }
    interpolation->BeginFrame(Time::fixedInterpolation());
  }
}

// Closes what BeginFrame opened: it reports GL errors, ages the caches, restores GL state and
// records the time.
void SceneRenderer::Impl::EndFrame(std::chrono::steady_clock::time_point start) {
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    // The set's insert succeeds only the first time a code is seen, so an error that recurs on
    // each frame is logged once.
    if (reportedErrors.insert(e).second) {
      Log::Error(std::string("OpenGL error ") + ErrorName(e) +
                 " while drawing the scene (later ones of this kind are not logged).");
    }
  }
  // An entry last used in frame 100 survives frame 400 and goes in frame 401. The delay spares an
  // object that leaves the view briefly a new bake and upload.
  std::erase_if(skins, [this](const auto& kv) { return kv.second.lastFrame + 300 < frame; });
  // Written as a loop because the GL query must be deleted before the entry holding its name is
  // erased.
  for (auto it = flares.begin(); it != flares.end();) {
    if (it->second.lastFrame + 300 < frame) {
      glDeleteQueries(1, &it->second.query);
      it = flares.erase(it);
    } else {
      ++it;
    }
  }
  // GL's defaults again for whoever draws next (the UI binds its textures on unit 0).
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glUseProgram(0);
  // Unit 1 is cleared before unit 0 so that unit 0 is the active one at the end.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Measures the time spent preparing and issuing commands; the GPU may still be working on them.
  stats.cpuMilliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Draws the enabled cameras that have no target texture, lowest depth first, so that higher ones
// draw over them. The sort is stable: cameras of equal depth keep their registry order. Sizes
// below 1, or a missing engine, leave the framebuffer untouched.
void SceneRenderer::Render(unsigned framebuffer, int width, int height) {
  Impl& m = *impl_;
  if (!m.initialized || width < 1 || height < 1 || !Engine::HasCurrent()) return;
  const auto start = std::chrono::steady_clock::now();
  m.BeginFrame();
  if (m.cameraPoses.size() > 64) m.cameraPoses.clear();  // cameras come and go with scenes
  std::vector<Camera*> cameras;
  for (Camera* c : RenderRegistry::Current().cameras()) {
    if (c->isActiveAndEnabled() && c->targetTexture == nullptr) cameras.push_back(c);
  }
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  m.RenderCameras(cameras, framebuffer, width, height);
  m.EndFrame(start);
}

// Draws the given camera alone, without looking at its enabled state or its target texture. It
// counts as a frame of its own: the statistics start afresh and the caches age by one.
void SceneRenderer::RenderCamera(Camera& camera, unsigned framebuffer, int width, int height) {
  Impl& m = *impl_;
  if (!m.initialized || width < 1 || height < 1 || !Engine::HasCurrent()) return;
  const auto start = std::chrono::steady_clock::now();
  m.BeginFrame();
  m.RenderCameras({&camera}, framebuffer, width, height);
  m.EndFrame(start);
}

void SceneRenderer::Impl::RenderCameras(const std::vector<Camera*>& cameras, unsigned framebuffer,
                                        int width, int height) {
  // Anti-aliasing draws into a multisampled buffer resolved into the target at the end; when
  // the first camera keeps what the target holds, there is nothing to resolve onto, so that
  // frame is drawn without it.
  const bool firstClears =
      !cameras.empty() && (cameras.front()->clearFlags == CameraClearFlags::kSkybox ||
                           cameras.front()->clearFlags == CameraClearFlags::kSolidColor);
  // EnsureMsaa comes last so that nothing is allocated when the first two conditions rule
  // anti-aliasing out. Later cameras that keep the colour still work, because they draw into the
  // same multisampled buffer as the first.
  const bool msaa =
      quality.msaaSamples > 0 && firstClears && EnsureMsaa(width, height, quality.msaaSamples);
  const unsigned target = msaa ? msaaFbo : framebuffer;
  if (cameras.empty()) {
    // Nothing looks at the scene: an opaque black view rather than last frame's leftovers.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    // glClear obeys the scissor rectangle and the write masks, so these are reset first or part of
    // the old picture could remain.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0.0F, 0.0F, 0.0F, 1.0F);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (Camera* camera : cameras) {
    DrawCamera(*camera, width, height, target);
    ++stats.cameras;
  }
  // Both rectangles have the same size, as a multisample resolve into a single-sampled target
  // expects. Only colour is copied, so the caller's depth buffer does not receive the scene's
  // depth. The blit also obeys the scissor test, which DrawCamera has turned off.
  if (msaa) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

// The correction multiplies from the left, so it moves the finished world pose. Meshes, lines,
// lights and flares all get their pose here, which keeps them together while a body is
// interpolated.
Matrix4 SceneRenderer::Impl::WorldMatrix(const Transform& t) const {
  const Matrix4 world = Matrix4::TRS(t.position(), t.rotation(), t.lossyScale());
  if (interpolation != nullptr) {
    if (const Matrix4* correction = interpolation->CorrectionFor(t)) return *correction * world;
  }
  return world;
}

View SceneRenderer::Impl::MakeView(const Camera& camera, int width, int height) {
  View v;
  const Transform& t = camera.transform();
  v.position = t.position();
  v.rotation = t.rotation();
  if (interpolation != nullptr) {
    const Matrix4* c = interpolation->CorrectionFor(t);
    // A camera that moved since the last frame and looks at a moving body follows it (a chase
    // camera); a camera standing still keeps its place.
    auto& last = cameraPoses[&camera];
    const bool moved = !(last.first == v.position) || !(last.second == v.rotation);
    last = {v.position, v.rotation};
    if (c == nullptr && moved) {
      c = interpolation->FollowedCorrection(v.position, v.rotation * Vector3::Forward());
    }
    if (c != nullptr) {
      // The correction is rigid: its rotation part turns the camera too.
      v.position = c->MultiplyPoint(v.position);
      const Vector3 f{c->at(0, 2), c->at(1, 2), c->at(2, 2)};
      const Vector3 u{c->at(0, 1), c->at(1, 1), c->at(2, 1)};
      v.rotation = Quaternion::LookRotation(f, u) * v.rotation;
    }
  }
  v.view = Matrix4::View(v.position, v.rotation);
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const float nearPlane = std::max(camera.nearClipPlane, 0.01F);
  const float farPlane = std::max(camera.farClipPlane, nearPlane + 0.01F);
  v.projection = camera.orthographic
                     ? Matrix4::Orthographic(camera.orthographicSize * aspect,
                                             camera.orthographicSize, nearPlane, farPlane)
                     : Matrix4::Perspective(camera.fieldOfView, aspect, nearPlane, farPlane);
  v.viewProjection = v.projection * v.view;
  v.drawDistance = std::min(farPlane, quality.drawDistance);
  v.volume.planes = CullVolume::PlanesOf(v.viewProjection.data());
  v.volume.position = v.position;
  v.volume.drawDistance = v.drawDistance;
  return v;
}

SunSetup SceneRenderer::Impl::SetUpSun(const View& view, const Camera& camera) const {
  SunSetup sun;
  for (const Light* l : RenderRegistry::Current().lights()) {
    if (l->type != LightType::kDirectional || !l->isActiveAndEnabled()) continue;
    if (sun.light == nullptr || l->intensity > sun.light->intensity) sun.light = l;
  }
  if (sun.light == nullptr) return sun;
  const Quaternion q = sun.light->transform().rotation();
  sun.direction = (q * Vector3::Forward()).normalized();
  sun.color = sun.light->color * sun.light->intensity;
  sun.shadows = quality.shadowResolution > 0 && !baked &&
                sun.light->shadows != LightShadows::kNone && sun.light->shadowStrength > 0.0F;
  if (!sun.shadows) return sun;

  // A sphere around the nearest shadowDistance metres of the view, the map's square around it,
  // moved in whole texels so that shadow edges do not crawl as the camera moves.
  const float d = std::min(quality.shadowDistance, view.drawDistance);
  const float tanHalf =
      camera.orthographic
          ? 0.0F
          : std::tan(camera.fieldOfView * 0.5F * std::numbers::pi_v<float> / 180.0F);
  const float aspect = std::fabs(view.projection.at(1, 1) / view.projection.at(0, 0));
  const float k = tanHalf * tanHalf * (1.0F + aspect * aspect);
  const float z = std::min(d * (k + 1.0F) * 0.5F, d);
  float radius = std::max(z, std::sqrt(k * d * d + (d - z) * (d - z)));
  if (camera.orthographic) {
    radius = std::max(radius, camera.orthographicSize * std::max(aspect, 1.0F) * 1.5F);
  }
  const Vector3 forward = view.rotation * Vector3::Forward();
  Vector3 centre = view.position + forward * z;
  const Matrix4 turn = Matrix4::View(Vector3::Zero(), q);
  Vector3 local = turn.MultiplyPoint(centre);
  const float texel = 2.0F * radius / static_cast<float>(quality.shadowResolution);
  local.x = std::floor(local.x / texel) * texel;
  local.y = std::floor(local.y / texel) * texel;
  centre = q * local;
  constexpr float kBehind = 300.0F;  // casters this far towards the sun still count
  sun.lightView = Matrix4::View(centre - sun.direction * (radius + kBehind), q);
  sun.viewProjection =
      Matrix4::Orthographic(radius, radius, 0.0F, 2.0F * radius + kBehind) * sun.lightView;
  sun.halfSize = radius;
  sun.texelWorld = texel;
  sun.casters.planes = CullVolume::PlanesOf(sun.viewProjection.data());
  sun.viewCentre = view.position + forward * z;
  sun.viewRadius = radius;
  sun.behind = kBehind;
  return sun;
}

// Returns the mesh to draw for a renderer with blend shapes, or null when there is nothing to
// draw. It bakes on the CPU only when the weights or the source mesh changed, and the result
// belongs to the cache entry, so it should not be kept past the frame.
const GpuMesh* SceneRenderer::Impl::SkinnedMeshFor(const SkinnedMeshRenderer& renderer) {
  const std::shared_ptr<Mesh>& mesh = renderer.sharedMesh();
  if (!mesh) return nullptr;
  std::vector<float> weights(static_cast<std::size_t>(mesh->blendShapeCount()));
  bool any = false;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    weights[i] = renderer.GetBlendShapeWeight(static_cast<int>(i));
    any = any || weights[i] != 0.0F;
  }
  // Without weights it is the shared mesh, batched with every other use of it.
  if (!any) return resources.MeshFor(mesh);

  SkinState& s = skins[&renderer];
  s.lastFrame = frame;
  // An expired source locks to null, which cannot equal the non-null mesh, so a dead mesh is never
  // taken for the current one.
  const bool sameSource = s.source.lock() == mesh;
  if (sameSource && s.gpu && s.weights == weights) return s.gpu.get();
  try {
    renderer.BakeMesh(s.baked);
    s.baked.Validate();
  } catch (const std::exception& e) {
    Log::Error("Skinned mesh \"" + mesh->name + "\" is not drawn: " + e.what());
    // Without a GPU copy the early return above cannot succeed, so the next call bakes again and a
    // good result is uploaded whole.
    s.gpu.reset();
    return nullptr;
  }
  if (s.baked.triangles().empty()) return nullptr;
  const auto& positions = s.baked.vertices();
  const auto& normals = s.baked.normals();
  // A partial update is possible only with the same source and vertex count. That also guarantees
  // that lastPositions has an entry for each index read in the loop below.
  if (!sameSource || !s.gpu || s.gpu->vertexCount() != s.baked.vertexCount()) {
    s.gpu = std::make_unique<GpuMesh>(s.baked, true);
  } else {
    // Only the span of vertices the new weights moved goes to the GPU.
    int first = -1;
    int last = -1;
    for (std::size_t i = 0; i < positions.size(); ++i) {
      const bool moved =
          !(positions[i] == s.lastPositions[i]) ||
          (i < normals.size() && i < s.lastNormals.size() && !(normals[i] == s.lastNormals[i]));
      if (!moved) continue;
      if (first < 0) first = static_cast<int>(i);
      // The span is one inclusive range: if only vertices 10 and 500 moved, 10 to 500 are all
      // sent.
      last = static_cast<int>(i);
    }
    if (first >= 0) s.gpu->UpdateVertices(s.baked, first, last);
  }
  // Copied only after the upload, so that the mirror matches what the GPU holds when the next bake
  // is compared with it.
  s.lastPositions = positions;
  s.lastNormals = normals;
  s.weights = std::move(weights);
  s.source = mesh;
  return s.gpu.get();
}

void SceneRenderer::Impl::RefreshStatics() {
  const RenderRegistry& registry = RenderRegistry::Current();
  if (registry.staticVersion() == staticVersion) return;
  staticVersion = registry.staticVersion();
  // The cached maps' caster lists index the old entries: the maps are drawn again.
  cachedCasters.clear();
  nextCasters.clear();
  nextCursor = 0;
  nextTriangle = 0;
  nextBand = 0;
  shadowCache.Invalidate();
  statics.clear();
  staticOthers.clear();
  std::vector<Vector3> centres;
  std::vector<float> radii;
  for (Renderer* r : registry.staticRenderers()) {
    const GpuMesh* gpu = nullptr;
    if (dynamic_cast<const MeshRenderer*>(r) != nullptr) {
      if (const auto* filter = r->GetComponent<MeshFilter>()) {
        gpu = resources.MeshFor(filter->sharedMesh());
      }
    }
    if (gpu == nullptr) {
      staticOthers.push_back(r);
      continue;
    }
    const Transform& t = r->transform();
    const Matrix4 world = Matrix4::TRS(t.position(), t.rotation(), t.lossyScale());
    statics.push_back({r, world});
    centres.push_back(world.MultiplyPoint(gpu->boundsCenter()));
    radii.push_back(gpu->boundsRadius() * MaxScale(world));
  }
  staticGrid.Build(centres, radii);
  staticMarks.assign(statics.size(), 0);
}

void SceneRenderer::Impl::Gather(const Camera& camera, const View& view, const SunSetup& sun,
                                 std::vector<const LineRenderer*>& lines) {
  for (auto& [key, list] : opaque)
    list.clear();
  for (auto& [key, list] : casters)
    list.clear();
  transparent.clear();

  const auto walk = [&](Renderer* r) {
    if (!r->isActiveAndEnabled() || !camera.DrawsLayer(r->gameObject().layer())) return;
    if (const auto* line = dynamic_cast<const LineRenderer*>(r)) {
      lines.push_back(line);
      return;
    }
    const GpuMesh* gpu = nullptr;
    if (const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(r)) {
      gpu = SkinnedMeshFor(*skinned);
    } else if (dynamic_cast<const MeshRenderer*>(r) != nullptr) {
      if (const auto* filter = r->GetComponent<MeshFilter>()) {
        gpu = resources.MeshFor(filter->sharedMesh());
      }
    }
    if (gpu == nullptr) return;
    const Matrix4 world = WorldMatrix(r->transform());
    const Vector3 centre = world.MultiplyPoint(gpu->boundsCenter());
    const float radius = gpu->boundsRadius() * MaxScale(world);
    const bool drawn =
        r->shadowCastingMode != ShadowCastingMode::kShadowsOnly && view.Sees(centre, radius);
    const bool casts = sun.shadows && r->shadowCastingMode != ShadowCastingMode::kOff &&
                       sun.casters.Sees(centre, radius);
    if (drawn || casts) Submit(*r, *gpu, world, view, drawn, casts ? &casters : nullptr);
  };
  const RenderRegistry& registry = RenderRegistry::Current();
  for (Renderer* r : registry.movingRenderers())
    walk(r);
  RefreshStatics();
  for (Renderer* r : staticOthers)
    walk(r);

  // Static objects: only those the view or the shadow map's box holds are looked at.
  seenStatics.clear();
  castingStatics.clear();
  staticGrid.Query(view.volume, seenStatics);
  // With the cache, static casters are taken a share a frame while the next map is drawn.
  if (sun.shadows && !sun.cached) staticGrid.Query(sun.casters, castingStatics);
  for (const int i : seenStatics)
    staticMarks[static_cast<std::size_t>(i)] |= 1;
  for (const int i : castingStatics)
    staticMarks[static_cast<std::size_t>(i)] |= 2;
  const auto submitStatic = [&](int i) {
    std::uint8_t& mark = staticMarks[static_cast<std::size_t>(i)];
    if (mark == 0) return;  // taken already through the other list
    const bool seen = (mark & 1) != 0;
    const bool inMap = (mark & 2) != 0;
    mark = 0;
    const StaticEntry& e = statics[static_cast<std::size_t>(i)];
    const Renderer& r = *e.renderer;
    if (!r.isActiveAndEnabled() || !camera.DrawsLayer(r.gameObject().layer())) return;
    const auto* filter = r.GetComponent<MeshFilter>();
    const GpuMesh* gpu = filter != nullptr ? resources.MeshFor(filter->sharedMesh()) : nullptr;
    if (gpu == nullptr) return;
    const bool drawn = seen && r.shadowCastingMode != ShadowCastingMode::kShadowsOnly;
    const bool casts = inMap && r.shadowCastingMode != ShadowCastingMode::kOff;
    if (drawn || casts) Submit(r, *gpu, e.world, view, drawn, casts ? &casters : nullptr);
  };
  for (const int i : seenStatics)
    submitStatic(i);
  for (const int i : castingStatics)
    submitStatic(i);
}

void SceneRenderer::Impl::Submit(const Renderer& r, const GpuMesh& gpuMesh, const Matrix4& world,
                                 const View& view, bool drawn,
                                 std::map<BatchKey, std::vector<InstanceData>>* castInto) {
  const GpuMesh* gpu = &gpuMesh;
  const Vector3 centre = world.MultiplyPoint(gpu->boundsCenter());
  const auto& slots = r.sharedMaterials();
  for (int s = 0; s < gpu->subMeshCount(); ++s) {
    const Material* material = static_cast<std::size_t>(s) < slots.size()
                                   ? slots[static_cast<std::size_t>(s)].get()
                                   : nullptr;
    if (material == nullptr || gpu->range(s).count == 0) continue;
    InstanceData data{};
    std::copy(world.m.begin(), world.m.end(), data.model);
    if (castInto != nullptr) {
      (*castInto)[{gpu, s, 0, r.shadowCastingMode == ShadowCastingMode::kTwoSided}].push_back(data);
    }
    if (!drawn) continue;
    // A material that never set "_Color" draws white, not transparent black.
    const Color c = material->HasProperty(Material::kColor) ? material->color() : Color::White();
    const unsigned texture = resources.TextureFor(material->mainTexture());
    data.color[0] = c.r;
    data.color[1] = c.g;
    data.color[2] = c.b;
    data.color[3] = c.a;
    data.params[0] = material->GetFloat("_Reflex");
    data.params[1] = r.receiveShadows ? 1.0F : 0.0F;
    data.params[2] = material->shader.find("Unlit") != std::string::npos ? 1.0F : 0.0F;
    data.params[3] = texture != 0 ? 1.0F : 0.0F;
    const BatchKey key{gpu, s, texture, false};
    if (c.a < 0.999F) {
      transparent.push_back({Vector3::Distance(centre, view.position), key, data});
    } else {
      opaque[key].push_back(data);
    }
  }
}

void SceneRenderer::Impl::DrawBatches(std::map<BatchKey, std::vector<InstanceData>>& batches,
                                      bool bindTextures) {
  upload.clear();
  for (const auto& [key, list] : batches)
    upload.insert(upload.end(), list.begin(), list.end());
  if (upload.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload.size() * sizeof(InstanceData)),
               upload.data(), GL_STREAM_DRAW);
  std::size_t offset = 0;
  for (const auto& [key, list] : batches) {
    if (list.empty()) continue;
    if (bindTextures) {
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, key.texture != 0 ? key.texture : whiteTexture);
    }
    if (key.twoSided) glDisable(GL_CULL_FACE);
    if (key.bandEnd > 0) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(0, key.bandFirst, 1 << 16, key.bandEnd - key.bandFirst);
    }
    // Instance pointers move with every batch even on the same vertex array.
    key.mesh->Bind(instanceBuffer, offset * sizeof(InstanceData));
    if (key.triangles > 0) {
      key.mesh->Draw(key.subMesh, static_cast<int>(list.size()), key.firstTriangle, key.triangles);
      ++stats.drawCalls;
      stats.triangles += key.triangles * static_cast<int>(list.size());
    } else {
      key.mesh->Draw(key.subMesh, static_cast<int>(list.size()));
      CountDraw(*key.mesh, key.subMesh, static_cast<int>(list.size()));
    }
    if (key.bandEnd > 0) glDisable(GL_SCISSOR_TEST);
    if (key.twoSided) glEnable(GL_CULL_FACE);
    if (bindTextures) stats.instances += static_cast<int>(list.size());
    offset += list.size();
  }
  // Drop batch lists that stayed empty a while so the map does not keep dead meshes' keys.
  if (frame % 240 == 0) std::erase_if(batches, [](const auto& kv) { return kv.second.empty(); });
}

void SceneRenderer::Impl::DrawShadowPass(const SunSetup& sun) {
  const auto drawCasters = [&](std::map<BatchKey, std::vector<InstanceData>>& batches,
                               const Matrix4& viewProjection) {
    // Faces turned to the sun only, as on screen: half the depth fragments of closed meshes.
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5F, 2.0F);
    shadow->Use();
    glUniformMatrix4fv(shadow->Uniform("uViewProjection"), 1, GL_FALSE, viewProjection.data());
    DrawBatches(batches, false);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
  };
  if (!sun.cached) {
    EnsureShadowMap(quality.shadowResolution);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    drawCasters(casters, sun.viewProjection);
    return;
  }
  if (sun.cache.render) {
    // This frame's share of the next map; the frame still copies from the shown one unless
    // the next had to be finished now.
    shadowCache.BindNext(sun.cache.drawSize);
    glDepthMask(GL_TRUE);
    if (sun.cache.begin) glClear(GL_DEPTH_BUFFER_BIT);
    const int before = stats.triangles;
    drawCasters(staticCasters, sun.cache.drawViewProjection);
    stats.shadowCacheTriangles += stats.triangles - before;
    stats.shadowCacheWhole = stats.shadowCacheWhole || sun.cache.finish;
    for (auto& [key, list] : staticCasters)
      list.clear();
  }
  // The frame's map: its square of the cached one, then what moves on top.
  EnsureShadowMap(sun.cache.frameSize);
  shadowCache.CopyInto(sun.cache, shadowFbo, shadowTexture);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glViewport(0, 0, shadowSize, shadowSize);
  drawCasters(casters, sun.viewProjection);
}

std::uint64_t SceneRenderer::Impl::CasterSignature(const Renderer& r, const Camera& camera) {
  const bool on = r.isActiveAndEnabled() && camera.DrawsLayer(r.gameObject().layer());
  const auto* filter = r.GetComponent<MeshFilter>();
  const auto mesh = filter != nullptr ? reinterpret_cast<std::uintptr_t>(filter->sharedMesh().get())
                                      : std::uintptr_t{0};
  return (static_cast<std::uint64_t>(mesh) << 8) ^
         (static_cast<std::uint64_t>(r.shadowCastingMode) << 1) ^ (on ? 1U : 0U);
}

void SceneRenderer::Impl::TakeNextCasters(const Camera& camera, const SunSetup& sun) {
  // Every static renderer the next map's box holds, switched on or not, with its state now.
  castingStatics.clear();
  staticGrid.Query(sun.cacheCasters, castingStatics);
  nextCasters.clear();
  float cost = 0.0F;
  for (const int i : castingStatics) {
    const StaticEntry& e = statics[static_cast<std::size_t>(i)];
    nextCasters.emplace_back(i, CasterSignature(*e.renderer, camera));
    const auto* filter = e.renderer->GetComponent<MeshFilter>();
    if (const GpuMesh* gpu =
            filter != nullptr ? resources.MeshFor(filter->sharedMesh()) : nullptr) {
      cost += static_cast<float>(Triangles(*e.renderer, *gpu)) +
              Footprint(e, *gpu, sun.cache) / kTexelsPerTriangle;
    }
  }
  castingStatics.clear();
  nextCursor = 0;
  nextTriangle = 0;
  nextBand = 0;
  // A map that would take longer than the frames allowed gets a bigger share, so the view
  // does not reach the shown map's edge first.
  nextBudget =
      shadowCacheBudget <= 0
          ? 0
          : std::max(shadowCacheBudget,
                     static_cast<int>(std::ceil(cost / static_cast<float>(shadowCacheFrames))));
}

int SceneRenderer::Impl::Triangles(const Renderer& r, const GpuMesh& gpu) {
  const auto& slots = r.sharedMaterials();
  int triangles = 0;
  for (int s = 0; s < gpu.subMeshCount(); ++s) {
    const auto slot = static_cast<std::size_t>(s);
    if (slot < slots.size() && slots[slot]) triangles += gpu.range(s).count / 3;
  }
  return triangles;
}

float SceneRenderer::Impl::Footprint(const StaticEntry& e, const GpuMesh& gpu,
                                     const ShadowCache::Plan& plan) const {
  // The texels its bounding sphere covers in the map, at most the whole map.
  const float across = gpu.boundsRadius() * MaxScale(e.world) / std::max(plan.drawTexel, 1e-6F);
  const float map = static_cast<float>(plan.drawSize) * static_cast<float>(plan.drawSize);
  return std::min(std::numbers::pi_v<float> * across * across, map);
}

bool SceneRenderer::Impl::TakeCacheShare(const Camera& camera, const ShadowCache::Plan& plan) {
  // The casters in the order the grid gave them until this frame's budget is spent; a
  // caster's cost is its triangles plus its fill. A big mesh is cut between frames by its
  // triangles, a simple one that covers much of the map (the ground) by bands of the map's
  // rows. Depth keeps the nearest whatever the order and each texel lies in one band, so the
  // map ends the same as one drawn in a single frame.
  const bool bounded = !plan.finish && nextBudget > 0;
  const auto budget = static_cast<float>(nextBudget);
  float spent = 0.0F;
  while (nextCursor < nextCasters.size() && (!bounded || spent < budget)) {
    const StaticEntry& e = statics[static_cast<std::size_t>(nextCasters[nextCursor].first)];
    const Renderer& r = *e.renderer;
    const auto* filter = r.GetComponent<MeshFilter>();
    const GpuMesh* gpu = filter != nullptr ? resources.MeshFor(filter->sharedMesh()) : nullptr;
    if (gpu == nullptr || r.shadowCastingMode == ShadowCastingMode::kOff ||
        !r.isActiveAndEnabled() || !camera.DrawsLayer(r.gameObject().layer())) {
      ++nextCursor;
      nextTriangle = 0;
      nextBand = 0;
      continue;
    }
    InstanceData data{};
    std::copy(e.world.m.begin(), e.world.m.end(), data.model);
    const bool twoSided = r.shadowCastingMode == ShadowCastingMode::kTwoSided;
    const auto& slots = r.sharedMaterials();
    const auto drawn = [&](int s) {
      const auto slot = static_cast<std::size_t>(s);
      return slot < slots.size() && slots[slot] && gpu->range(s).count > 0;
    };
    const int triangles = Triangles(r, *gpu);
    const float fill = Footprint(e, *gpu, plan) / kTexelsPerTriangle;
    const int bands = bounded && triangles <= kBandTriangles
                          ? std::clamp(static_cast<int>(std::ceil(fill / budget)), 1, kMostBands)
                          : 1;
    if (bands > 1) {
      // One band of rows a step, every triangle of the caster in it.
      const int first = plan.drawSize * nextBand / bands;
      const int end = plan.drawSize * (nextBand + 1) / bands;
      for (int s = 0; s < gpu->subMeshCount(); ++s) {
        if (drawn(s)) staticCasters[{gpu, s, 0, twoSided, 0, 0, first, end}].push_back(data);
      }
      spent += static_cast<float>(triangles) + fill / static_cast<float>(bands);
      if (++nextBand == bands) {
        ++nextCursor;
        nextBand = 0;
      }
      continue;
    }
    // Cut by triangles, each carrying its part of the fill.
    const float each = 1.0F + fill / static_cast<float>(std::max(triangles, 1));
    bool whole = true;
    int at = 0;  // the first triangle of sub-mesh s in the caster's run
    for (int s = 0; s < gpu->subMeshCount(); ++s) {
      if (!drawn(s)) continue;
      const int count = gpu->range(s).count / 3;
      const int from = std::max(nextTriangle - at, 0);
      if (from < count) {
        const int left = static_cast<int>(std::ceil((budget - spent) / each));
        if (bounded && left <= 0) {
          nextTriangle = at + from;
          whole = false;
          break;
        }
        const int take = bounded ? std::min(count - from, left) : count - from;
        staticCasters[{gpu, s, 0, twoSided, from, take}].push_back(data);
        spent += static_cast<float>(take) * each;
        if (from + take < count) {
          nextTriangle = at + from + take;
          whole = false;
          break;
        }
      }
      at += count;
    }
    if (whole) {
      ++nextCursor;
      nextTriangle = 0;
    }
  }
  return nextCursor >= nextCasters.size();
}

void SceneRenderer::Impl::PlanShadowCache(SunSetup& sun, const Camera& camera) {
  if (!sun.shadows || !shadowCacheOn) return;
  RefreshStatics();
  // The key holds what changes the set of cached casters as a whole; a caster switched off or
  // on, or given another mesh, shows in its signature.
  const std::uint64_t key = RenderRegistry::Current().staticVersion() * 0x9E3779B97F4A7C15ULL ^
                            static_cast<std::uint32_t>(camera.cullingMask);
  const ShadowCache::Request request{
      sun.light->transform().rotation(), sun.viewCentre, sun.viewRadius,
      quality.shadowResolution,          sun.behind,     key};
  sun.cache = shadowCache.Fit(request);
  if (sun.cache.promoted) cachedCasters = std::move(nextCasters);
  if (sun.cache.promoted || sun.cache.begin) nextCasters.clear();
  const auto changed = [&](const std::vector<std::pair<int, std::uint64_t>>& list) {
    return std::any_of(list.begin(), list.end(), [&](const auto& entry) {
      return CasterSignature(*statics[static_cast<std::size_t>(entry.first)].renderer, camera) !=
             entry.second;
    });
  };
  // A block switched off must take its shadow with it now, and the next map must not keep
  // the share of it already drawn: both are dropped and drawn again in this frame.
  if (changed(cachedCasters) || (shadowCache.drawing() && changed(nextCasters))) {
    shadowCache.Invalidate();
    sun.cache = shadowCache.Fit(request);
  }
  sun.cached = true;
  sun.viewProjection = sun.cache.frameViewProjection;
  sun.texelWorld = sun.cache.texel;
  sun.halfSize = static_cast<float>(sun.cache.frameSize) * 0.5F * sun.cache.texel;
  sun.casters.planes = CullVolume::PlanesOf(sun.viewProjection.data());
  sun.cacheCasters.planes = CullVolume::PlanesOf(sun.cache.drawViewProjection.data());
}

void SceneRenderer::Impl::DrawSky(const View& view, const SunSetup& sun) {
  glDepthMask(GL_FALSE);
  glDepthFunc(GL_LEQUAL);
  sky->Use();
  const Matrix4 inverse = Inverse(view.viewProjection);
  glUniformMatrix4fv(sky->Uniform("uInverseViewProjection"), 1, GL_FALSE, inverse.data());
  SetVectorUniform(*sky, "uCameraPosition", view.position);
  SetVectorUniform(*sky, "uSunDirection", sun.direction);
  SetColorUniform(*sky, "uSunColor", sun.color);
  const LightEnvironment::Sky colors = CurrentSky();
  SetColorUniform(*sky, "uSkyZenith", colors.zenith);
  SetColorUniform(*sky, "uSkyHorizon", colors.horizon);
  SetColorUniform(*sky, "uSkyGround", colors.ground);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
  ++stats.triangles;
  glDepthMask(GL_TRUE);
}

void SceneRenderer::Impl::SetLitUniforms(const View& view, const SunSetup& sun,
                                         const Camera& camera) {
  ShaderProgram& p = *lit;
  p.Use();
  glUniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, view.viewProjection.data());
  glUniformMatrix4fv(p.Uniform("uShadowMatrix"), 1, GL_FALSE, sun.viewProjection.data());
  glUniform1f(p.Uniform("uShadowNormalOffset"), sun.texelWorld * 1.5F);
  SetVectorUniform(p, "uCameraPosition", view.position);
  SetVectorUniform(p, "uSunDirection", sun.direction);
  SetColorUniform(p, "uSunColor", sun.color);
  glUniform1i(p.Uniform("uShadowsOn"), sun.shadows ? 1 : 0);
  glUniform1f(p.Uniform("uShadowStrength"),
              sun.light != nullptr ? std::clamp(sun.light->shadowStrength, 0.0F, 1.0F) : 0.0F);
  glUniform1f(p.Uniform("uShadowTexel"), 1.0F / static_cast<float>(std::max(shadowSize, 1)));
  glUniform1i(p.Uniform("uBaked"), baked ? 1 : 0);
  glUniform1i(p.Uniform("uReflections"), reflections ? 1 : 0);
  const LightEnvironment::Sky colors = CurrentSky();
  SetColorUniform(p, "uSkyZenith", colors.zenith);
  SetColorUniform(p, "uSkyHorizon", colors.horizon);
  SetColorUniform(p, "uSkyGround", colors.ground);
  SetColorUniform(p, "uAmbientUp", colors.ambientUp);
  SetColorUniform(p, "uAmbientDown", colors.ambientDown);
  glUniform1i(p.Uniform("uShadowTaps"), quality.shadowTaps);
  // Fog into the horizon hides where the draw distance cuts objects off.
  const Color fog =
      camera.clearFlags == CameraClearFlags::kSolidColor ? camera.backgroundColor : colors.horizon;
  SetColorUniform(p, "uFogColor", fog);
  glUniform2f(p.Uniform("uFogRange"), view.drawDistance * 0.6F, view.drawDistance);
  SetPointLightUniforms(view);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
}

// The nearest lights that reach the view, within the quality's budget.
void SceneRenderer::Impl::SetPointLightUniforms(const View& view) {
  ShaderProgram& p = *lit;
  lightList.Build(RenderRegistry::Current().lights(), view.volume, quality.pointLights,
                  [this](const Transform& t) { return WorldMatrix(t); });
  const int count = lightList.count();
  stats.lights = count;
  glUniform1i(p.Uniform("uPointCount"), count);
  glUniform1i(p.Uniform("uPointPerVertex"), quality.pointLightsPerPixel ? 0 : 1);
  glUniform1i(p.Uniform("uPointSpecular"), quality.pointLightSpecular ? 1 : 0);
  if (count > 0) {
    glUniform4fv(p.Uniform("uPointPositionRange"), count, lightList.positionRange());
    glUniform4fv(p.Uniform("uPointColor"), count, lightList.color());
    glUniform4fv(p.Uniform("uPointDirection"), count, lightList.direction());
  }
}

// Builds the strips afresh for each camera, because they depend on where it stands. Lines without
// a material are left out, as are the GL calls when no triangles result.
void SceneRenderer::Impl::DrawLines(const View& view,
                                    const std::vector<const LineRenderer*>& lines) {
  lineVertices.clear();
  for (const LineRenderer* line : lines) {
    const std::shared_ptr<Material> material = line->sharedMaterial();
    if (!material) continue;
    const Color tint = material->HasProperty(Material::kColor) ? material->color() : Color::White();
    AppendLineTriangles(*line, WorldMatrix(line->transform()), view.position, tint, lineVertices);
  }
  if (lineVertices.empty()) return;
  // Every line in one draw: strips are built in world space with their colours baked in.
  color->Use();
  glUniformMatrix4fv(color->Uniform("uViewProjection"), 1, GL_FALSE, view.viewProjection.data());
  glBindVertexArray(colorVao);
  glBindBuffer(GL_ARRAY_BUFFER, colorBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineVertices.size() * sizeof(ColorVertex)),
               lineVertices.data(), GL_STREAM_DRAW);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha uses a factor of one so that coverage adds up: 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5
  // = 0.75. Weighting it by itself would give 0.5 and make a transparent capture too thin.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(lineVertices.size()));
  ++stats.drawCalls;
  stats.triangles += static_cast<int>(lineVertices.size() / 3);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
}

// The caller must have the lit program in use with its uniforms set.
void SceneRenderer::Impl::DrawTransparent(const View& /*view*/) {
  if (transparent.empty()) return;
  // Farthest first, each on its own so that they blend in order.
  std::stable_sort(
      transparent.begin(), transparent.end(),
      [](const TransparentItem& a, const TransparentItem& b) { return a.distance > b.distance; });
  // Filled after the sort, so that instance i in the buffer belongs to item i in the draw loop.
  upload.clear();
  for (const TransparentItem& item : transparent)
    upload.push_back(item.data);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload.size() * sizeof(InstanceData)),
               upload.data(), GL_STREAM_DRAW);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Blended surfaces are still hidden by opaque ones but write no depth, so they do not cut one
  // another off where they overlap.
  glDepthMask(GL_FALSE);
  for (std::size_t i = 0; i < transparent.size(); ++i) {
    const BatchKey& key = transparent[i].key;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, key.texture != 0 ? key.texture : whiteTexture);
    key.mesh->Bind(instanceBuffer, i * sizeof(InstanceData));
    key.mesh->Draw(key.subMesh, 1);
    CountDraw(*key.mesh, key.subMesh, 1);
    ++stats.instances;
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Works in two steps. The first tests one point per flare against the scene's depth and builds
// sprites for those with some visibility; the second draws all sprites in one call. It must run
// after the meshes, whose depth the queries are tested against.
void SceneRenderer::Impl::DrawFlares(const View& view, int width, int height) {
  const auto& all = RenderRegistry::Current().lensFlares();
  if (all.empty()) return;
  // Unscaled time keeps the fades running at normal speed when game time is slowed or paused.
  const float dt = Engine::HasCurrent() ? Time::unscaledDeltaTime() : 1.0F / 60.0F;
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  flareVertices.clear();
  color->Use();
  glUniformMatrix4fv(color->Uniform("uViewProjection"), 1, GL_FALSE, view.viewProjection.data());
  glBindVertexArray(colorVao);
  glBindBuffer(GL_ARRAY_BUFFER, colorBuffer);
  // The test points must leave no trace, so colour and depth writes are off while depth testing
  // stays on for the query to measure.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  for (const LensFlare* f : all) {
    if (!f->isActiveAndEnabled()) continue;
    FlareState& s = flares[f];
    s.lastFrame = frame;
    if (s.query == 0) glGenQueries(1, &s.query);
    // Last frame's occlusion answer, read without waiting.
    if (s.pending) {
      GLuint available = 0;
      // Asking for the result before it is available would stall until the GPU catches up. Until
      // then the previous answer stays in force.
      glGetQueryObjectuiv(s.query, GL_QUERY_RESULT_AVAILABLE, &available);
      if (available != 0) {
        GLuint passed = 0;
        glGetQueryObjectuiv(s.query, GL_QUERY_RESULT, &passed);
        s.visible = passed != 0;
        s.pending = false;
      }
    }
    const Vector3 world = WorldMatrix(f->transform()).translation();
    const Vector3 toCamera = view.position - world;
    const Vector3 clip = view.viewProjection.MultiplyPoint(world);
    // A point behind the camera can also project to between -1 and 1, so the screen test alone
    // would show its flare.
    const bool inFront = Vector3::Dot(view.rotation * Vector3::Forward(), -toCamera) > 0.0F;
    const bool onScreen = inFront && std::fabs(clip.x) <= 1.0F && std::fabs(clip.y) <= 1.0F;
    if (onScreen && !s.pending) {
      // A point a little towards the camera, so the lamp's own surface does not hide it.
      const Vector3 p = world + toCamera.normalized() * 0.15F;
      const ColorVertex point{p.x, p.y, p.z, 1, 1, 1, 1};
      glBufferData(GL_ARRAY_BUFFER, sizeof point, &point, GL_STREAM_DRAW);
      glBeginQuery(GL_ANY_SAMPLES_PASSED, s.query);
      glDrawArrays(GL_POINTS, 0, 1);
      glEndQuery(GL_ANY_SAMPLES_PASSED);
      ++stats.drawCalls;
      // Starting the query again before its result is read would discard that result, so no new
      // one is issued while this is set.
      s.pending = true;
    }
    const float target = onScreen && s.visible ? 1.0F : 0.0F;
    // With a fade speed of 3 at 60 frames a second, the step is 0.05, so a full fade takes 20
    // frames. The min and max below stop it exactly at 0 or 1, and a negative speed counts as 0.
    const float step = std::max(f->fadeSpeed, 0.0F) * dt;
    s.visibility = s.visibility < target ? std::min(target, s.visibility + step)
                                         : std::max(target, s.visibility - step);
    if (s.visibility <= 0.0F || !onScreen) continue;

    const Color c = f->color * (f->brightness * s.visibility);
    const auto sprite = [&](float x, float y, float size, float strength) {
      const float h = size;
      // Divided by the aspect ratio so that the sprite is as wide as it is high in pixels: 0.12
      // high at 16:9 becomes 0.0675 wide.
      const float w = size / aspect;
      const float r = c.r * strength;
      const float g = c.g * strength;
      const float b = c.b * strength;
      const float a = strength;  // streak amount
      const std::array<FlareVertex, 6> quad{{{x - w, y - h, -1, -1, r, g, b, a},
                                             {x + w, y - h, 1, -1, r, g, b, a},
                                             {x + w, y + h, 1, 1, r, g, b, a},
                                             {x - w, y - h, -1, -1, r, g, b, a},
                                             {x + w, y + h, 1, 1, r, g, b, a},
                                             {x - w, y + h, -1, 1, r, g, b, a}}};
      flareVertices.insert(flareVertices.end(), quad.begin(), quad.end());
    };
    // The clamp limits the size to at most 0.48; the colour above still uses the full brightness.
    const float size = 0.12F * std::clamp(f->brightness, 0.0F, 4.0F);
    sprite(clip.x, clip.y, size, 1.0F);
    // Ghosts along the line through the screen's centre.
    sprite(-clip.x * 0.4F, -clip.y * 0.4F, size * 0.35F, 0.25F);
    // A negative factor puts the ghost on the other side of the centre: a flare at (0.5, 0.5) has
    // this one at (-0.4, -0.4) and the next at (0.25, 0.25).
    sprite(-clip.x * 0.8F, -clip.y * 0.8F, size * 0.2F, 0.2F);
    sprite(clip.x * 0.5F, clip.y * 0.5F, size * 0.25F, 0.15F);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (flareVertices.empty()) {
    // Depth writes are restored on this path too, or the next camera's depth clear would have no
    // effect.
    glDepthMask(GL_TRUE);
    return;
  }
  // Glare adds light and leaves alpha alone, so a transparent capture keeps its background.
  glDisable(GL_DEPTH_TEST);
  // The queries have already settled what hides a flare, so its sprites are drawn whole, without
  // depth testing or culling.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
  flare->Use();
  glBindVertexArray(flareVao);
  glBindBuffer(GL_ARRAY_BUFFER, flareBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(flareVertices.size() * sizeof(FlareVertex)),
               flareVertices.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(flareVertices.size()));
  ++stats.drawCalls;
  stats.triangles += static_cast<int>(flareVertices.size() / 3);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
}

void SceneRenderer::Impl::DrawCamera(Camera& camera, int width, int height, unsigned framebuffer) {
  const View view = MakeView(camera, width, height);
  SunSetup sun = SetUpSun(view, camera);
  PlanShadowCache(sun, camera);
  std::vector<const LineRenderer*> lines;
  Gather(camera, view, sun, lines);
  if (sun.cached && sun.cache.begin) TakeNextCasters(camera, sun);
  if (sun.cached && sun.cache.render && TakeCacheShare(camera, sun.cache)) {
    shadowCache.NextDrawn();
  }

  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Meshes wind their front faces clockwise as seen in the engine's left-handed space, and the
  // projection keeps that handedness on screen.
  glFrontFace(GL_CW);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);

  if (sun.shadows) DrawShadowPass(sun);

  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  switch (camera.clearFlags) {
    case CameraClearFlags::kSkybox: {
      const Color horizon = CurrentSky().horizon;
      glClearColor(horizon.r, horizon.g, horizon.b, 1.0F);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case CameraClearFlags::kSolidColor: {
      const Color c = camera.backgroundColor;
      glClearColor(c.r, c.g, c.b, c.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case CameraClearFlags::kDepth:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::kNothing:
      break;
  }

  SetLitUniforms(view, sun, camera);
  DrawBatches(opaque, true);
  // The sky after the opaque meshes, only where they left the far depth: no pixel of it is
  // shaded under a mesh.
  if (camera.clearFlags == CameraClearFlags::kSkybox) DrawSky(view, sun);
  CountEffects(effects.DrawMarks(camera, view.viewProjection));
  DrawLines(view, lines);
  if (!transparent.empty()) {
    lit->Use();
    DrawTransparent(view);
  }
  CountEffects(effects.DrawParticles(camera, view.viewProjection, view.rotation));
  DrawFlares(view, width, height);
}

}  // namespace engine::gl
