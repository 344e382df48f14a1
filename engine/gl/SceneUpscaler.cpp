#include "engine/gl/SceneUpscaler.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>

#include "engine/core/Log.h"
#include "engine/gl/ShaderProgram.h"
#include "engine/gl/Window.h"

namespace engine::gl {

namespace {

constexpr const char* kVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  // One triangle over the whole target.
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The texel grid position of this pixel; its fraction between the two texel centres on each
// axis goes through an S-curve: flat near a centre (the texel's own value is held longer) and
// steep between them. uSteep stretches the curve's middle (1 = smoothstep); past 1 its ends
// clip, so the step takes under one texel.
constexpr const char* kSteepFragment = R"(#version 330 core
uniform sampler2D uScene;
uniform vec2 uSize;
uniform vec2 uTexel;
uniform float uSteep;
in vec2 vUv;
out vec4 fragColor;
void main() {
  vec2 p = vUv * uSize - 0.5;
  vec2 f = fract(p);
  vec2 s = clamp((f - 0.5) * uSteep + 0.5, 0.0, 1.0);
  s = s * s * (3.0 - 2.0 * s);
  fragColor = textureLod(uScene, (p - f + s + 0.5) * uTexel, 0.0);
}
)";

constexpr const char* kCrossFragment = R"(#version 330 core
uniform sampler2D uScene;
uniform vec2 uTexel;
uniform float uSharpness;
in vec2 vUv;
out vec4 fragColor;
void main() {
  vec4 c = texture(uScene, vUv);
  vec3 n = texture(uScene, vUv + vec2(0.0, uTexel.y)).rgb;
  vec3 s = texture(uScene, vUv - vec2(0.0, uTexel.y)).rgb;
  vec3 e = texture(uScene, vUv + vec2(uTexel.x, 0.0)).rgb;
  vec3 w = texture(uScene, vUv - vec2(uTexel.x, 0.0)).rgb;
  vec3 lo = min(c.rgb, min(min(n, s), min(e, w)));
  vec3 hi = max(c.rgb, max(max(n, s), max(e, w)));
  vec3 sharp = c.rgb + uSharpness * (4.0 * c.rgb - n - s - e - w);
  fragColor = vec4(clamp(sharp, lo, hi), c.a);
}
)";

}  // namespace

SceneUpscaler::SceneUpscaler() = default;

SceneUpscaler::~SceneUpscaler() {
  if (vao_ != 0 && Window::HasCurrentContext()) glDeleteVertexArrays(1, &vao_);
}

bool SceneUpscaler::Initialize(std::string& /*error*/) {
  // The programs are built on first use: most runs never draw the scene below full size.
  glGenVertexArrays(1, &vao_);
  return true;
}

ShaderProgram* SceneUpscaler::Program(Filter filter) {
  const auto slot = static_cast<std::size_t>(filter);
  if (!programs_[slot] && !failed_[slot]) {
    std::string error;
    programs_[slot] = filter == Filter::kCross
                          ? ShaderProgram::Build("UpscaleCross", kVertex, kCrossFragment, error)
                          : ShaderProgram::Build("Upscale", kVertex, kSteepFragment, error);
    if (!programs_[slot]) {
      failed_[slot] = true;  // said once, not every frame
      Log::Error(error + " The scene is stretched without sharpening.");
      return nullptr;
    }
    programs_[slot]->Use();
    glUniform1i(programs_[slot]->Uniform("uScene"), 0);
  }
  return programs_[slot].get();
}

void SceneUpscaler::Draw(unsigned texture, int sourceWidth, int sourceHeight, unsigned framebuffer,
                         int width, int height) {
  if (vao_ == 0 || sourceWidth < 1 || sourceHeight < 1) return;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  ShaderProgram* program = Program(filter_);
  if (program == nullptr) {
    // A plain stretch still shows the scene.
    GLuint source = 0;
    glGenFramebuffers(1, &source);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glBlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &source);
    return;
  }
  program->Use();
  // Sharpen more the more the picture was shrunk; at nearly full size a touch is enough.
  const float shrink = 1.0F - static_cast<float>(sourceWidth) / static_cast<float>(width);
  if (filter_ == Filter::kCross) {
    glUniform1f(program->Uniform("uSharpness"), std::clamp(0.1F + shrink * 0.5F, 0.1F, 0.35F));
  } else {
    glUniform1f(program->Uniform("uSteep"), std::clamp(1.0F + shrink * 0.6F, 1.0F, 1.3F));
    glUniform2f(program->Uniform("uSize"), static_cast<float>(sourceWidth),
                static_cast<float>(sourceHeight));
  }
  glUniform2f(program->Uniform("uTexel"), 1.0F / static_cast<float>(sourceWidth),
              1.0F / static_cast<float>(sourceHeight));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

}  // namespace engine::gl
