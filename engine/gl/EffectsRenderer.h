#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace engine {
class Camera;
}

namespace engine::gl {

class ShaderProgram;
struct Matrix4;

// Draws the effects of engine/render for the scene renderer: every SkidMarks as one batch of
// world-space quads on the road, and every ParticleSystem as instanced camera-facing soft
// billboards, one instanced draw for the blended ones and one for the additive ones. The CPU
// arrays are kept from frame to frame, so a steady scene allocates nothing. Needs the GL
// context current.
class EffectsRenderer {
 public:
  struct Counts {
    int drawCalls = 0;
    int triangles = 0;
  };

  EffectsRenderer();
  ~EffectsRenderer();
  EffectsRenderer(const EffectsRenderer&) = delete;
  EffectsRenderer& operator=(const EffectsRenderer&) = delete;

  // Compiles the programs and makes the buffers; false with one sentence in `error`.
  bool Initialize(std::string& error);

  // Skid marks of the layers `camera` draws; depth tested, no depth writes.
  Counts DrawMarks(const Camera& camera, const Matrix4& viewProjection);
  // Particles of the layers `camera` draws, turned to a camera at `rotation`.
  Counts DrawParticles(const Camera& camera, const Matrix4& viewProjection, Quaternion rotation);

 private:
  struct MarkVertex {
    float x, y, z;
    float r, g, b, a;
  };
  struct Billboard {
    float x, y, z, size;  // world m, m across
    float r, g, b, a;
  };
  int DrawBillboards(const std::vector<Billboard>& billboards, bool additive);

  std::unique_ptr<ShaderProgram> markProgram_;
  std::unique_ptr<ShaderProgram> particleProgram_;
  unsigned markVao_ = 0;
  unsigned markBuffer_ = 0;
  unsigned particleVao_ = 0;
  unsigned particleBuffer_ = 0;
  std::vector<MarkVertex> marks_;
  std::vector<Billboard> blended_;
  std::vector<Billboard> additive_;
};

}  // namespace engine::gl
