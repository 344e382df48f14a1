#include "engine/gl/SceneUpscaler.h"

#include <epoxy/gl.h>

#include <algorithm>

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

constexpr const char* kFragment = R"(#version 330 core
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

bool SceneUpscaler::Initialize(std::string& error) {
  program_ = ShaderProgram::Build("Upscale", kVertex, kFragment, error);
  if (!program_) return false;
  glGenVertexArrays(1, &vao_);
  program_->Use();
  glUniform1i(program_->Uniform("uScene"), 0);
  glUseProgram(0);
  return true;
}

void SceneUpscaler::Draw(unsigned texture, int sourceWidth, int sourceHeight, unsigned framebuffer,
                         int width, int height) {
  if (!program_ || sourceWidth < 1 || sourceHeight < 1) return;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  program_->Use();
  // Sharpen more the more the picture was shrunk; at nearly full size a touch is enough.
  const float shrink = 1.0F - static_cast<float>(sourceWidth) / static_cast<float>(width);
  glUniform1f(program_->Uniform("uSharpness"), std::clamp(0.1F + shrink * 0.5F, 0.1F, 0.35F));
  glUniform2f(program_->Uniform("uTexel"), 1.0F / static_cast<float>(sourceWidth),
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
