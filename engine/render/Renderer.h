#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Material;

enum class ShadowCastingMode { kOff, kOn, kTwoSided, kShadowsOnly };

// Base of everything drawn with materials: a list of material slots (one per sub-mesh) and
// shadow flags. sharedMaterials() is what the renderer draws, the assets as assigned;
// materials() swaps each asset for a copy of its own the first time it is used, so changing
// them leaves the asset, and every other renderer using it, as it was.
class Renderer : public Component {
 public:
  Renderer();
  ~Renderer() override;

  ShadowCastingMode shadowCastingMode = ShadowCastingMode::kOn;
  bool receiveShadows = true;

  // A static renderer's object never moves, nor does its mesh change (city blocks, props):
  // the desktop renderer takes its bounds once and finds it through a spatial grid, so static
  // objects out of view cost nothing a frame. Switch it off before moving the object.
  bool isStatic() const { return isStatic_; }
  void SetStatic(bool on);

  // The slots, assignable; an empty (null) slot draws nothing. Assigning assets here drops the
  // renderer's earlier copies for those slots.
  std::vector<std::shared_ptr<Material>>& sharedMaterials() { return slots_; }
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return slots_; }
  // Slot 0, or null without slots.
  std::shared_ptr<Material> sharedMaterial() const;
  // Sets slot 0 (making it when there are no slots).
  void SetSharedMaterial(std::shared_ptr<Material> material);

  // The slots as this renderer's own materials: each asset is copied once, on first access,
  // and the copy takes its slot; empty slots stay empty.
  const std::vector<std::shared_ptr<Material>>& materials();
  // Slot 0 of materials(), or null without slots.
  std::shared_ptr<Material> material();
  // Takes these as the renderer's own materials, used as they are (not copied).
  void SetMaterials(std::vector<std::shared_ptr<Material>> own);
  // True when `m` is a material this renderer made or was given as its own.
  bool IsOwnMaterial(const std::shared_ptr<Material>& m) const;

 private:
  std::vector<std::shared_ptr<Material>> slots_;
  // Weak so that a copy dropped from its slot dies; compared by pointer to find which slots
  // already hold the renderer's own.
  std::vector<std::weak_ptr<Material>> own_;
  bool isStatic_ = false;
};

}  // namespace engine
