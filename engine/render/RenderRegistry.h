#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/EngineModule.h"

namespace engine {

class Camera;
class LensFlare;
class Light;
class ParticleSystem;
class ReflectionProbe;
class Renderer;
class SkidMarks;

// Every live render component of the current engine, in creation order, for the desktop
// renderer to walk (it skips those not active and enabled). Components add themselves when
// constructed and leave when freed, so no list ever holds a dead one.
class RenderRegistry final : public EngineModule {
 public:
  const std::vector<Renderer*>& renderers() const {
    return renderers_.items();
  }  // mesh, skinned, line
  // The same renderers split by Renderer::isStatic(): the renderer walks the moving ones each
  // frame and files the static ones in its culling grid, filed again when staticVersion()
  // changes (a static renderer made, freed, or switched either way).
  const std::vector<Renderer*>& movingRenderers() const { return moving_.items(); }
  const std::vector<Renderer*>& staticRenderers() const { return static_.items(); }
  std::uint64_t staticVersion() const { return staticVersion_; }
  void SetStatic(Renderer& r, bool on);
  const std::vector<Camera*>& cameras() const { return cameras_.items(); }
  const std::vector<Light*>& lights() const { return lights_.items(); }
  const std::vector<ReflectionProbe*>& reflectionProbes() const { return probes_.items(); }
  const std::vector<LensFlare*>& lensFlares() const { return flares_.items(); }
  const std::vector<ParticleSystem*>& particleSystems() const { return particles_.items(); }
  const std::vector<SkidMarks*>& skidMarks() const { return skids_.items(); }

  void Add(Renderer& r);
  void Add(Camera& c);
  void Add(Light& l);
  void Add(ReflectionProbe& p);
  void Add(LensFlare& f);
  void Add(ParticleSystem& p);
  void Add(SkidMarks& s);
  void Remove(const Renderer& r);
  void Remove(const Camera& c);
  void Remove(const Light& l);
  void Remove(const ReflectionProbe& p);
  void Remove(const LensFlare& f);
  void Remove(const ParticleSystem& p);
  void Remove(const SkidMarks& s);

  // The current engine's registry (created on first use).
  static RenderRegistry& Current();
  // Same, or null while none exists or no engine is running (components freed at shutdown).
  static RenderRegistry* Find();

 private:
  // An ordered list with O(1) removal: an entry is found through its component's handle slot
  // (a dense number, so no hashing), and a removed one leaves a hole, closed in one pass when
  // the list is next read or once holes are half of it. Freeing a whole scene costs one pass.
  template <class T>
  class List {
   public:
    void Add(T& item);
    void Remove(const T& item);
    const std::vector<T*>& items() const {
      if (holes_ > 0) Compact();
      return items_;
    }

   private:
    void Compact() const;
    // Non-owning: scenes own the components. Mutable: reading closes the holes.
    mutable std::vector<T*> items_;
    mutable std::vector<std::size_t> indexBySlot_;  // position in items_ by handle slot
    mutable std::size_t holes_ = 0;
  };

  List<Renderer> renderers_;
  List<Renderer> moving_;
  List<Renderer> static_;
  std::uint64_t staticVersion_ = 0;
  List<Camera> cameras_;
  List<Light> lights_;
  List<ReflectionProbe> probes_;
  List<LensFlare> flares_;
  List<ParticleSystem> particles_;
  List<SkidMarks> skids_;
};

}  // namespace engine
