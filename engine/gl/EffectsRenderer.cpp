/*
 * Turns live skid-mark segments and particles into GL draws for one camera. Initialize must
 * succeed before either draw method runs, since both use the programs, vertex arrays and buffers
 * it makes. Each draw method then refills its CPU list from RenderRegistry, uploads it whole into
 * a streaming buffer and returns its draw call and triangle counts, which are zero when nothing is
 * visible. Both set fixed GL state rather than saving the caller's, and end with culling and depth
 * writes on, blending off and no vertex array bound.
 */
#include "engine/gl/EffectsRenderer.h"

#include <epoxy/gl.h>

#include <cstddef>

#include "engine/core/GameObject.h"
#include "engine/gl/Matrix4.h"
#include "engine/gl/SceneShaders.h"
#include "engine/gl/ShaderProgram.h"
#include "engine/gl/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/SkidMarks.h"

namespace engine::gl {

namespace {

// One quad per instance, its corners made from the vertex index, so the only per-particle data
// is a centre, a size and a colour.
constexpr const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec4 aCentre;  // xyz world, w size across
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUv;
out vec4 vColor;
const vec2 kCorners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0),
                                 vec2(1.0, 1.0));
void main() {
  vec2 c = kCorners[gl_VertexID];
  vUv = c;
  vColor = aColor;
  vec3 p = aCentre.xyz + (uRight * c.x + uUp * c.y) * (0.5 * aCentre.w);
  gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

// A soft round puff: full in the middle, nothing at the rim.
constexpr const char* kParticleFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = dot(vUv, vUv);
  if (r >= 1.0) discard;
  float soft = (1.0 - r) * (1.0 - r);
  fragColor = vec4(vColor.rgb, vColor.a * soft);
}
)";

// The filter shared by marks and particles: an inactive or disabled component is skipped, and so
// is one on a layer this camera leaves out.
bool Drawn(const Component& c, const Camera& camera) {
  return c.isActiveAndEnabled() && camera.DrawsLayer(c.gameObject().layer());
}

}  // namespace

EffectsRenderer::EffectsRenderer() = default;

// A zero markVao_ means Initialize never reached its buffers, so there is nothing to delete. GL
// calls need a current context, hence the second test; the owner has to destroy this object before
// the window's context for the names to be deleted here.
EffectsRenderer::~EffectsRenderer() {
  if (markVao_ == 0 || !Window::HasCurrentContext()) return;
  const GLuint buffers[] = {markBuffer_, particleBuffer_};
  glDeleteBuffers(2, buffers);
  const GLuint arrays[] = {markVao_, particleVao_};
  glDeleteVertexArrays(2, arrays);
}

bool EffectsRenderer::Initialize(std::string& error) {
  if (markProgram_ != nullptr) return true;
  // Skid marks are plain coloured triangles in world space, as line renderers are.
  markProgram_ =
      ShaderProgram::Build("SkidMarks", kColorShader.vertex, kColorShader.fragment, error);
  if (markProgram_ == nullptr) return false;
  particleProgram_ = ShaderProgram::Build("Particles", kParticleVertex, kParticleFragment, error);
  if (particleProgram_ == nullptr) return false;

  glGenVertexArrays(1, &markVao_);
  glGenBuffers(1, &markBuffer_);
  glBindVertexArray(markVao_);
  // glVertexAttribPointer stores the buffer bound at the time of the call in the vertex array, so
  // this bind has to come first. Later glBufferData calls can then resize the buffer without
  // setting the attributes up again.
  glBindBuffer(GL_ARRAY_BUFFER, markBuffer_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MarkVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(MarkVertex),
                        reinterpret_cast<const void*>(offsetof(MarkVertex, r)));

  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleBuffer_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard), nullptr);
  // A divisor of 1 advances the attribute once per instance, so all four corners of a quad read
  // the same Billboard; with 0 each corner would read a different one.
  glVertexAttribDivisor(0, 1);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard),
                        reinterpret_cast<const void*>(offsetof(Billboard, r)));
  glVertexAttribDivisor(1, 1);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (glGetError() != GL_NO_ERROR) {
    error = "The effects renderer could not create its GL objects";
    return false;
  }
  return true;
}

EffectsRenderer::Counts EffectsRenderer::DrawMarks(const Camera& camera,
                                                   const Matrix4& viewProjection) {
  marks_.clear();
  for (const SkidMarks* skids : RenderRegistry::Current().skidMarks()) {
    if (!Drawn(*skids, camera)) continue;
    const Color c = skids->color;
    for (int i = 0; i < skids->count(); ++i) {
      const SkidSegment& s = skids->Get(i);
      const float fade = c.a * skids->Fade(s);
      if (fade <= 0.0F) continue;
      // Each end of a segment has its own alpha, and the rasteriser blends between them. With a
      // colour alpha of 0.8, a Fade of 0.5 and strengths 1.0 and 0.5, the mark runs from 0.4 to
      // 0.2.
      const float a0 = fade * s.startStrength;
      const float a1 = fade * s.endStrength;
      const MarkVertex sl{s.startLeft.x, s.startLeft.y, s.startLeft.z, c.r, c.g, c.b, a0};
      const MarkVertex sr{s.startRight.x, s.startRight.y, s.startRight.z, c.r, c.g, c.b, a0};
      const MarkVertex el{s.endLeft.x, s.endLeft.y, s.endLeft.z, c.r, c.g, c.b, a1};
      const MarkVertex er{s.endRight.x, s.endRight.y, s.endRight.z, c.r, c.g, c.b, a1};
      // Two triangles that share the diagonal from sl to er, six vertices per segment.
      marks_.insert(marks_.end(), {sl, sr, er, sl, er, el});
    }
  }
  if (marks_.empty()) return {};
  markProgram_->Use();
  glUniformMatrix4fv(markProgram_->Uniform("uViewProjection"), 1, GL_FALSE, viewProjection.data());
  glBindVertexArray(markVao_);
  // The vertex array does not restore the GL_ARRAY_BUFFER binding, and glBufferData writes to
  // whatever is bound there.
  glBindBuffer(GL_ARRAY_BUFFER, markBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(marks_.size() * sizeof(MarkVertex)),
               marks_.data(), GL_STREAM_DRAW);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Rubber darkens the road and leaves a capture's alpha as the road made it.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Negative offsets pull the marks slightly towards the viewer in depth, so they don't flicker
  // against the road surface they lie on.
  glPolygonOffset(-1.0F, -2.0F);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(marks_.size()));
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glBindVertexArray(0);
  // The list holds three vertices per triangle: 10 segments give 60 vertices and 20 triangles.
  return {1, static_cast<int>(marks_.size() / 3)};
}

EffectsRenderer::Counts EffectsRenderer::DrawParticles(const Camera& camera,
                                                       const Matrix4& viewProjection,
                                                       Quaternion rotation) {
  blended_.clear();
  additive_.clear();
  for (const ParticleSystem* system : RenderRegistry::Current().particleSystems()) {
    if (!Drawn(*system, camera)) continue;
    std::vector<Billboard>& into = system->blend == ParticleBlend::kAdditive ? additive_ : blended_;
    for (int i = 0; i < system->aliveCount(); ++i) {
      const Particle& p = system->Get(i);
      const Color c = system->ColorAt(p.age);
      // Fully transparent particles would change nothing on screen, so they are not uploaded.
      if (c.a <= 0.0F) continue;
      into.push_back(
          {p.position.x, p.position.y, p.position.z, system->SizeAt(p.age), c.r, c.g, c.b, c.a});
    }
  }
  if (blended_.empty() && additive_.empty()) return {};
  particleProgram_->Use();
  glUniformMatrix4fv(particleProgram_->Uniform("uViewProjection"), 1, GL_FALSE,
                     viewProjection.data());
  // The camera's right and up axes in world space span every quad, keeping it parallel to the
  // image plane. With no rotation, a particle of size 2 has its corners 1 to each side of its
  // centre in x and y.
  const Vector3 right = rotation * Vector3::Right();
  const Vector3 up = rotation * Vector3::Up();
  glUniform3f(particleProgram_->Uniform("uRight"), right.x, right.y, right.z);
  glUniform3f(particleProgram_->Uniform("uUp"), up.x, up.y, up.z);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Particles still test depth but don't write it, otherwise the faint rim of one puff would cut
  // away those drawn behind it later.
  glDepthMask(GL_FALSE);
  Counts counts;
  // Blended particles go first, so additive light lands on top of them; in the other order the
  // blended ones would dim it.
  for (const bool additive : {false, true}) {
    const int drawn = DrawBillboards(additive ? additive_ : blended_, additive);
    if (drawn == 0) continue;
    ++counts.drawCalls;
    // A four-vertex strip makes two triangles per particle.
    counts.triangles += drawn * 2;
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glBindVertexArray(0);
  return counts;
}

// Returns the number of instances drawn. The caller must already have bound the particle program,
// vertex array and buffer and enabled blending; only the blend function is chosen here.
int EffectsRenderer::DrawBillboards(const std::vector<Billboard>& billboards, bool additive) {
  if (billboards.empty()) return 0;
  if (additive) {
    // Sparks add light and leave alpha alone, as the lens flares do.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  } else {
    // Colour is mixed by source alpha, while the target's alpha builds up as coverage: 0.5 drawn
    // over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }
  // Both lists go through the same buffer in turn. GL runs commands in order, so replacing the
  // contents doesn't disturb the draw already issued from it.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(billboards.size() * sizeof(Billboard)),
               billboards.data(), GL_STREAM_DRAW);
  const auto count = static_cast<GLsizei>(billboards.size());
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
  return count;
}

}  // namespace engine::gl
