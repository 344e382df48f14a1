#pragma once

#include <cstddef>
#include <unordered_map>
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
  const std::vector<Renderer*>& renderers() const {
    return renderers_.items();
  }  // mesh, skinned, line
  const std::vector<Camera*>& cameras() const { return cameras_.items(); }
  const std::vector<Light*>& lights() const { return lights_.items(); }
  const std::vector<ReflectionProbe*>& reflectionProbes() const { return probes_.items(); }
  const std::vector<LensFlare*>& lensFlares() const { return flares_.items(); }

  void Add(Renderer& r) { renderers_.Add(r); }
  void Add(Camera& c) { cameras_.Add(c); }
  void Add(Light& l) { lights_.Add(l); }
  void Add(ReflectionProbe& p) { probes_.Add(p); }
  void Add(LensFlare& f) { flares_.Add(f); }
  void Remove(const Renderer& r) { renderers_.Remove(r); }
  void Remove(const Camera& c) { cameras_.Remove(c); }
  void Remove(const Light& l) { lights_.Remove(l); }
  void Remove(const ReflectionProbe& p) { probes_.Remove(p); }
  void Remove(const LensFlare& f) { flares_.Remove(f); }

  // The current engine's registry (created on first use).
  static RenderRegistry& Current();
  // Same, or null while none exists or no engine is running (components freed at shutdown).
  static RenderRegistry* Find();

 private:
  // An ordered list with O(1) removal: a removed entry leaves a hole, closed in one pass when
  // the list is next read, so freeing a whole scene costs one pass, not one per component.
  template <class T>
  class List {
   public:
    void Add(T& item) {
      index_[&item] = items_.size();
      items_.push_back(&item);
    }
    void Remove(const T& item) {
      const auto it = index_.find(&item);
      if (it == index_.end()) return;
      items_[it->second] = nullptr;
      index_.erase(it);
      // A headless run never reads the lists: close the holes once they are half of it.
      if (++holes_ > kMinHoles && holes_ * 2 > items_.size()) Compact();
    }
    const std::vector<T*>& items() const {
      if (holes_ > 0) Compact();
      return items_;
    }

   private:
    static constexpr std::size_t kMinHoles = 64;
    void Compact() const {
      std::size_t kept = 0;
      for (T* item : items_) {
        if (item == nullptr) continue;
        if (kept != index_[item]) index_[item] = kept;
        items_[kept++] = item;
      }
      items_.resize(kept);
      holes_ = 0;
    }
    // Non-owning: scenes own the components. Mutable: reading closes the holes.
    mutable std::vector<T*> items_;
    mutable std::unordered_map<const T*, std::size_t> index_;
    mutable std::size_t holes_ = 0;
  };

  List<Renderer> renderers_;
  List<Camera> cameras_;
  List<Light> lights_;
  List<ReflectionProbe> probes_;
  List<LensFlare> flares_;
};

}  // namespace engine
