/*
 * Registers each renderer for its lifetime and manages its material slots. Slots hold shared
 * assets until materials() replaces them with copies, and own_ remembers which materials already
 * belong to this renderer, so they are not copied again.
 */
#include "engine/render/Renderer.h"

#include "engine/render/Material.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

Renderer::Renderer() {
  RenderRegistry::Current().Add(*this);
}

Renderer::~Renderer() {
  if (RenderRegistry* registry = RenderRegistry::Find()) registry->Remove(*this);
}

void Renderer::SetStatic(bool on) {
  // A repeated call must stop here, or the registry would file the renderer twice in the same
  // list.
  if (on == isStatic_) return;
  RenderRegistry::Current().SetStatic(*this, on);
  isStatic_ = on;
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
  return slots_.empty() ? nullptr : slots_.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (slots_.empty()) {
    slots_.push_back(std::move(material));
  } else {
    slots_.front() = std::move(material);
  }
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
  std::erase_if(own_, [](const std::weak_ptr<Material>& w) { return w.expired(); });
  for (std::shared_ptr<Material>& slot : slots_) {
    // Copies are made per slot: two slots sharing one asset end up with two separate copies.
    if (slot == nullptr || IsOwnMaterial(slot)) continue;
    slot = std::make_shared<Material>(*slot);
    own_.push_back(slot);
  }
  return slots_;
}

std::shared_ptr<Material> Renderer::material() {
  const auto& own = materials();
  return own.empty() ? nullptr : own.front();
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> own) {
  slots_ = std::move(own);
  own_.clear();
  for (const auto& m : slots_) {
    if (m != nullptr) own_.push_back(m);
  }
}

bool Renderer::IsOwnMaterial(const std::shared_ptr<Material>& m) const {
  // An expired weak pointer locks to null, so without this test a null `m` could match one.
  if (m == nullptr) return false;
  for (const auto& w : own_) {
    if (w.lock() == m) return true;
  }
  return false;
}

}  // namespace engine
