#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/EngineModule.h"

namespace engine {

class Camera;
class LensFlare;
class Light;
class ReflectionProbe;
class Renderer;

// Every live render component of the current engine, in creation order, for the desktop
// renderer to walk (it skips those not active and enabled). Components add themselves when
// constructed and leave when freed, so no list ever holds a dead one.
class RenderRegistry final : public EngineModule {
 public:
  const std::vector<Renderer*>& renderers() const { return renderers_; }  // mesh, skinned, line
  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<Light*>& lights() const { return lights_; }
  const std::vector<ReflectionProbe*>& reflectionProbes() const { return probes_; }
  const std::vector<LensFlare*>& lensFlares() const { return flares_; }

  void Add(Renderer& r) { renderers_.push_back(&r); }
  void Add(Camera& c) { cameras_.push_back(&c); }
  void Add(Light& l) { lights_.push_back(&l); }
  void Add(ReflectionProbe& p) { probes_.push_back(&p); }
  void Add(LensFlare& f) { flares_.push_back(&f); }
  void Remove(const Renderer& r) { std::erase(renderers_, &r); }
  void Remove(const Camera& c) { std::erase(cameras_, &c); }
  void Remove(const Light& l) { std::erase(lights_, &l); }
  void Remove(const ReflectionProbe& p) { std::erase(probes_, &p); }
  void Remove(const LensFlare& f) { std::erase(flares_, &f); }

  // The current engine's registry (created on first use).
  static RenderRegistry& Current();
  // Same, or null while none exists or no engine is running (components freed at shutdown).
  static RenderRegistry* Find();

 private:
  // Non-owning: scenes own the components.
  std::vector<Renderer*> renderers_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<ReflectionProbe*> probes_;
  std::vector<LensFlare*> flares_;
};

}  // namespace engine
