#include "engine/gl/ShadowCache.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/gl/Window.h"

namespace engine::gl {

ShadowCache::~ShadowCache() {
  if (texture_ == 0 || !Window::HasCurrentContext()) return;
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteTextures(1, &texture_);
}

ShadowCache::Plan ShadowCache::Fit(const Request& request) {
  const int size = std::min(kMargin * request.resolution, kMaxSize);
  const int frameSize = size / kMargin;
  // The radius in steps of 1/8 octave, so a camera whose field of view follows the speed keeps
  // the map until it has zoomed a step out (or two steps in).
  const float steps = std::ceil(std::log2(std::max(request.radius, 0.01F)) * kRadiusSteps);
  const auto local = [](Quaternion q, Vector3 world) {
    return Matrix4::View(Vector3::Zero(), q).MultiplyPoint(world);
  };

  int offsetX = 0;
  int offsetY = 0;
  bool fits = valid_ && request.key == key_ && size == size_ && request.behind == behind_ &&
              request.radius <= frameRadius_ &&
              request.radius >= frameRadius_ * std::exp2(-2.0F / kRadiusSteps) &&
              Vector3::Angle(sun_ * Vector3::Forward(), request.sun * Vector3::Forward()) <=
                  kSunTurnDegrees;
  if (fits) {
    const Vector3 v = local(sun_, request.centre);
    offsetX =
        static_cast<int>(std::lround((std::floor(v.x / texel_) * texel_ - centre_.x) / texel_));
    offsetY =
        static_cast<int>(std::lround((std::floor(v.y / texel_) * texel_ - centre_.y) / texel_));
    const int room = (size - frameSize) / 2;
    fits = std::abs(offsetX) <= room && std::abs(offsetY) <= room &&
           std::fabs(v.z - centre_.z) + request.radius <= radius_;
  }
  Plan plan;
  if (!fits) {
    frameRadius_ = std::exp2(steps / kRadiusSteps);
    radius_ = frameRadius_ * static_cast<float>(kMargin);
    texel_ = 2.0F * radius_ / static_cast<float>(size);
    const Vector3 v = local(request.sun, request.centre);
    valid_ = true;
    sun_ = request.sun;
    centre_ = {std::floor(v.x / texel_) * texel_, std::floor(v.y / texel_) * texel_, v.z};
    size_ = size;
    frameSize_ = frameSize;
    behind_ = request.behind;
    key_ = request.key;
    ++renders_;
    offsetX = 0;
    offsetY = 0;
    plan.render = true;
  }

  // Both maps look along the cached sun from the same plane, so their depths are the same
  // numbers and a texel of one is a texel of the other.
  const Vector3 direction = (sun_ * Vector3::Forward()).normalized();
  const float back = radius_ + behind_;
  const float depth = 2.0F * radius_ + behind_;
  const Vector3 cacheCentre = sun_ * centre_;
  const Vector3 frameCentre =
      sun_ * Vector3{centre_.x + static_cast<float>(offsetX) * texel_,
                     centre_.y + static_cast<float>(offsetY) * texel_, centre_.z};
  const float frameHalf = static_cast<float>(frameSize_) * 0.5F * texel_;
  plan.sun = sun_;
  plan.cacheViewProjection = Matrix4::Orthographic(radius_, radius_, 0.0F, depth) *
                             Matrix4::View(cacheCentre - direction * back, sun_);
  plan.frameViewProjection = Matrix4::Orthographic(frameHalf, frameHalf, 0.0F, depth) *
                             Matrix4::View(frameCentre - direction * back, sun_);
  plan.texel = texel_;
  plan.cacheSize = size_;
  plan.frameSize = frameSize_;
  plan.offsetX = offsetX + (size_ - frameSize_) / 2;
  plan.offsetY = offsetY + (size_ - frameSize_) / 2;
  return plan;
}

void ShadowCache::BindForRender(int size) {
  if (texture_ == 0) {
    glGenFramebuffers(1, &framebuffer_);
    glGenTextures(1, &texture_);
  }
  if (size != textureSize_) {
    textureSize_ = size;
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The frame map's format, so the copy is a plain copy of texels.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, size, size);
}

void ShadowCache::CopyInto(const Plan& plan, unsigned targetFramebuffer,
                           unsigned targetTexture) const {
  if (texture_ == 0) return;
  static const bool copyImage =
      epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
  if (copyImage) {
    // A straight copy of memory where the driver has it: no pass through the rasteriser.
    glCopyImageSubData(texture_, GL_TEXTURE_2D, 0, plan.offsetX, plan.offsetY, 0, targetTexture,
                       GL_TEXTURE_2D, 0, 0, 0, 0, plan.frameSize, plan.frameSize, 1);
    return;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targetFramebuffer);
  glBlitFramebuffer(plan.offsetX, plan.offsetY, plan.offsetX + plan.frameSize,
                    plan.offsetY + plan.frameSize, 0, 0, plan.frameSize, plan.frameSize,
                    GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
}

}  // namespace engine::gl
