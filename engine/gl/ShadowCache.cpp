#include "engine/gl/ShadowCache.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/gl/Window.h"

namespace engine::gl {

namespace {

Vector3 InSunFrame(Quaternion sun, Vector3 world) {
  return Matrix4::View(Vector3::Zero(), sun).MultiplyPoint(world);
}

}  // namespace

ShadowCache::~ShadowCache() {
  if (!Window::HasCurrentContext()) return;
  for (Map& m : maps_) {
    if (m.texture == 0) continue;
    glDeleteFramebuffers(1, &m.framebuffer);
    glDeleteTextures(1, &m.texture);
  }
}

void ShadowCache::Invalidate() {
  maps_[0].valid = false;
  maps_[1].valid = false;
  drawing_ = false;
  nextDrawn_ = false;
}

ShadowCache::Fitting ShadowCache::Check(const Map& map, const Request& request, int size) const {
  Fitting f;
  if (!map.valid || request.key != map.key || size != map.size || request.behind != map.behind) {
    return f;
  }
  const float turn = Vector3::Angle(map.sun * Vector3::Forward(), request.sun * Vector3::Forward());
  // A radius a step wider than the map's shows a little less shadow at its far edge, four
  // steps narrower shows coarser texels: either will do for the frames the next map takes.
  if (turn > kSunJumpDegrees || request.radius > map.frameRadius * std::exp2(1.0F / kRadiusSteps) ||
      request.radius < map.frameRadius * std::exp2(-4.0F / kRadiusSteps)) {
    return f;
  }
  const Vector3 v = InSunFrame(map.sun, request.centre);
  f.offsetX = static_cast<int>(
      std::lround((std::floor(v.x / map.texel) * map.texel - map.centre.x) / map.texel));
  f.offsetY = static_cast<int>(
      std::lround((std::floor(v.y / map.texel) * map.texel - map.centre.y) / map.texel));
  const int room = (size - map.frameSize) / 2;
  const float along = std::fabs(v.z - map.centre.z) + request.radius;
  f.fits = std::abs(f.offsetX) <= room && std::abs(f.offsetY) <= room && along <= map.radius;
  const auto early = static_cast<int>(static_cast<float>(room) * kEarlyStart);
  const float roomMetres = static_cast<float>(room) * map.texel;
  f.comfortable = f.fits && turn <= kSunTurnDegrees && request.radius <= map.frameRadius &&
                  request.radius >= map.frameRadius * std::exp2(-2.0F / kRadiusSteps) &&
                  std::abs(f.offsetX) <= early && std::abs(f.offsetY) <= early &&
                  along <= map.radius - (1.0F - kEarlyStart) * roomMetres;
  return f;
}

void ShadowCache::Begin(Map& map, const Request& request, int size, Vector3 motion) {
  // The radius in steps of 1/8 octave, so a camera whose field of view follows the speed keeps
  // the map until it has zoomed a step out (or two steps in).
  const float steps = std::ceil(std::log2(std::max(request.radius, 0.01F)) * kRadiusSteps);
  map.frameRadius = std::exp2(steps / kRadiusSteps);
  map.radius = map.frameRadius * static_cast<float>(kMargin);
  map.texel = 2.0F * map.radius / static_cast<float>(size);
  Vector3 lead = motion * kLeadFrames;
  const float most = kMaxLead * map.frameRadius;  // the room to the edge is one frame radius
  if (lead.magnitude() > most) lead = lead.normalized() * most;
  const Vector3 v = InSunFrame(request.sun, request.centre + lead);
  map.valid = true;
  map.sun = request.sun;
  map.centre = {std::floor(v.x / map.texel) * map.texel, std::floor(v.y / map.texel) * map.texel,
                v.z};
  map.size = size;
  map.frameSize = size / kMargin;
  map.behind = request.behind;
  map.key = request.key;
  ++renders_;
  drawing_ = true;
  nextDrawn_ = false;
}

ShadowCache::Plan ShadowCache::Fit(const Request& request) {
  Plan plan;
  const int size = std::min(kMargin * request.resolution, kMaxSize);
  if (drawing_ && nextDrawn_) {
    shown_ = 1 - shown_;
    drawing_ = false;
    nextDrawn_ = false;
    plan.promoted = true;
  }
  const Vector3 motion = haveLast_ ? request.centre - lastCentre_ : Vector3::Zero();
  lastCentre_ = request.centre;
  haveLast_ = true;

  const Fitting now = Check(shown(), request, size);
  if (now.fits) {
    // Shown as it is; the next map is begun early, and begun again if the one being drawn
    // would no longer serve.
    if (!now.comfortable && (!drawing_ || !Check(next(), request, size).fits)) {
      Begin(next(), request, size, motion);
      plan.begin = true;
    }
    PlanFrame(shown(), now, plan);
  } else {
    Fitting later = drawing_ ? Check(next(), request, size) : Fitting{};
    if (!later.fits) {
      Begin(next(), request, size, Vector3::Zero());
      plan.begin = true;
      later = Check(next(), request, size);
    }
    plan.finish = true;
    plan.fromNext = true;
    PlanFrame(next(), later, plan);
  }
  plan.render = drawing_;
  if (drawing_) {
    const Map& m = next();
    const Vector3 direction = (m.sun * Vector3::Forward()).normalized();
    plan.drawViewProjection =
        Matrix4::Orthographic(m.radius, m.radius, 0.0F, 2.0F * m.radius + m.behind) *
        Matrix4::View(m.sun * m.centre - direction * (m.radius + m.behind), m.sun);
    plan.drawSize = m.size;
    plan.drawTexel = m.texel;
  }
  return plan;
}

void ShadowCache::PlanFrame(const Map& map, const Fitting& fitting, Plan& plan) const {
  // Both maps look along the map's sun from the same plane, so their depths are the same
  // numbers and a texel of one is a texel of the other.
  const Vector3 direction = (map.sun * Vector3::Forward()).normalized();
  const float back = map.radius + map.behind;
  const float depth = 2.0F * map.radius + map.behind;
  const Vector3 frameCentre =
      map.sun * Vector3{map.centre.x + static_cast<float>(fitting.offsetX) * map.texel,
                        map.centre.y + static_cast<float>(fitting.offsetY) * map.texel,
                        map.centre.z};
  const float frameHalf = static_cast<float>(map.frameSize) * 0.5F * map.texel;
  plan.sun = map.sun;
  plan.cacheViewProjection = Matrix4::Orthographic(map.radius, map.radius, 0.0F, depth) *
                             Matrix4::View(map.sun * map.centre - direction * back, map.sun);
  plan.frameViewProjection = Matrix4::Orthographic(frameHalf, frameHalf, 0.0F, depth) *
                             Matrix4::View(frameCentre - direction * back, map.sun);
  plan.texel = map.texel;
  plan.cacheSize = map.size;
  plan.frameSize = map.frameSize;
  plan.offsetX = fitting.offsetX + (map.size - map.frameSize) / 2;
  plan.offsetY = fitting.offsetY + (map.size - map.frameSize) / 2;
}

void ShadowCache::BindNext(int size) {
  Map& m = next();
  if (m.texture == 0) {
    glGenFramebuffers(1, &m.framebuffer);
    glGenTextures(1, &m.texture);
  }
  if (size != m.textureSize) {
    m.textureSize = size;
    glBindTexture(GL_TEXTURE_2D, m.texture);
    // The frame map's format, so the copy is a plain copy of texels.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.texture, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, m.framebuffer);
  glViewport(0, 0, size, size);
}

void ShadowCache::CopyInto(const Plan& plan, unsigned targetFramebuffer,
                           unsigned targetTexture) const {
  const Map& m = plan.fromNext ? maps_[1 - shown_] : maps_[shown_];
  if (m.texture == 0) return;
  static const bool copyImage =
      epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
  if (copyImage) {
    // A straight copy of memory where the driver has it: no pass through the rasteriser.
    glCopyImageSubData(m.texture, GL_TEXTURE_2D, 0, plan.offsetX, plan.offsetY, 0, targetTexture,
                       GL_TEXTURE_2D, 0, 0, 0, 0, plan.frameSize, plan.frameSize, 1);
    return;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targetFramebuffer);
  glBlitFramebuffer(plan.offsetX, plan.offsetY, plan.offsetX + plan.frameSize,
                    plan.offsetY + plan.frameSize, 0, 0, plan.frameSize, plan.frameSize,
                    GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
}

std::vector<std::uint32_t> ShadowCache::ReadShown() const {
  // A completed next map is the one the coming frames copy from.
  const Map& m = drawing_ && nextDrawn_ ? maps_[1 - shown_] : maps_[shown_];
  std::vector<std::uint32_t> depths;
  if (m.texture == 0 || !m.valid) return depths;
  depths.resize(static_cast<std::size_t>(m.textureSize) * static_cast<std::size_t>(m.textureSize));
  glBindTexture(GL_TEXTURE_2D, m.texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depths.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return depths;
}

}  // namespace engine::gl
