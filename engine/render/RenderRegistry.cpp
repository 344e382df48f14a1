/*
 * Tracks the live render components in one list per type, so the desktop renderer can walk them.
 * An entry is found through its handle slot, blanked on removal and squeezed out later, which
 * keeps the order of the rest. A renderer sits in two lists at once, the full one and either the
 * moving or the static one, and its isStatic() must agree with the second when it is removed.
 */
#include "engine/render/RenderRegistry.h"

#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/LensFlare.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ReflectionProbe.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkidMarks.h"

namespace engine {
namespace {

// Holes below this are left for the next read.
constexpr std::size_t kMinHoles = 64;

}  // namespace

template <class T>
void RenderRegistry::List<T>::Add(T& item) {
  const std::uint32_t slot = item.handleSlot();
  if (slot >= indexBySlot_.size()) indexBySlot_.resize(slot + 1);
  indexBySlot_[slot] = items_.size();
  items_.push_back(&item);
}

template <class T>
void RenderRegistry::List<T>::Remove(const T& item) {
  const std::uint32_t slot = item.handleSlot();
  if (slot >= indexBySlot_.size()) return;
  const std::size_t at = indexBySlot_[slot];
  // A slot's index may be stale, or 0 for a slot never filed, so the entry counts only if it
  // points back at this very item; otherwise nothing is removed.
  if (at >= items_.size() || items_[at] != &item) return;
  items_[at] = nullptr;
  // A headless run never reads the lists: close the holes once they are half of it.
  if (++holes_ > kMinHoles && holes_ * 2 > items_.size()) Compact();
}

template <class T>
void RenderRegistry::List<T>::Compact() const {
  std::size_t kept = 0;
  // Writes trail reads, so one pass is enough: A, hole, C becomes A, C, and C's index drops from 2
  // to 1.
  for (T* item : items_) {
    if (item == nullptr) continue;
    indexBySlot_[item->handleSlot()] = kept;
    items_[kept++] = item;
  }
  items_.resize(kept);
  holes_ = 0;
}

// The member templates are defined in this .cpp, so each component type needs its instantiation
// here for other files to link.
template class RenderRegistry::List<Renderer>;
template class RenderRegistry::List<Camera>;
template class RenderRegistry::List<Light>;
template class RenderRegistry::List<ReflectionProbe>;
template class RenderRegistry::List<LensFlare>;
template class RenderRegistry::List<ParticleSystem>;
template class RenderRegistry::List<SkidMarks>;

void RenderRegistry::Add(Renderer& r) {
  renderers_.Add(r);
  moving_.Add(r);  // every renderer starts moving; SetStatic files it with the static ones
}
void RenderRegistry::Add(Camera& c) {
  cameras_.Add(c);
}
void RenderRegistry::Add(Light& l) {
  lights_.Add(l);
}
void RenderRegistry::Add(ReflectionProbe& p) {
  probes_.Add(p);
}
void RenderRegistry::Add(LensFlare& f) {
  flares_.Add(f);
}
void RenderRegistry::Add(ParticleSystem& p) {
  particles_.Add(p);
}
void RenderRegistry::Add(SkidMarks& s) {
  skids_.Add(s);
}
void RenderRegistry::Remove(const Renderer& r) {
  renderers_.Remove(r);
  if (r.isStatic()) {
    static_.Remove(r);
    ++staticVersion_;
  } else {
    moving_.Remove(r);
  }
}

// Add does not check for duplicates, so call this only on a real change. A switched renderer goes
// to the end of its new list, while its place in renderers() stays.
void RenderRegistry::SetStatic(Renderer& r, bool on) {
  if (on) {
    moving_.Remove(r);
    static_.Add(r);
  } else {
    static_.Remove(r);
    moving_.Add(r);
  }
  ++staticVersion_;
}
void RenderRegistry::Remove(const Camera& c) {
  cameras_.Remove(c);
}
void RenderRegistry::Remove(const Light& l) {
  lights_.Remove(l);
}
void RenderRegistry::Remove(const ReflectionProbe& p) {
  probes_.Remove(p);
}
void RenderRegistry::Remove(const LensFlare& f) {
  flares_.Remove(f);
}
void RenderRegistry::Remove(const ParticleSystem& p) {
  particles_.Remove(p);
}
void RenderRegistry::Remove(const SkidMarks& s) {
  skids_.Remove(s);
}

RenderRegistry& RenderRegistry::Current() {
  return Engine::Current().Module<RenderRegistry>();
}

RenderRegistry* RenderRegistry::Find() {
  return Engine::HasCurrent() ? Engine::Current().FindModule<RenderRegistry>() : nullptr;
}

}  // namespace engine
