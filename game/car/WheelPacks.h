#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/car/WheelScheme.h"

namespace game {

// The catalog of rim models, built from a source model by AutoAssign. Shared by
// std::shared_ptr between the wheels that use it.
class WheelPacks {
 public:
  engine::Ref<engine::MeshRenderer> disco;        // brake disc of the source (authoring)
  engine::Ref<engine::SkinnedMeshRenderer> tire;  // tyre of the source (authoring)
  engine::Ref<engine::GameObject> wheelToAssign;  // the source model (authoring)
  std::vector<WheelScheme> wheels;                // rim models, by rim-model index

  // Rebuilds the pack from `wheelToAssign`: every skinned renderer below it (inactive ones
  // too), in hierarchy order, by its object's name (case-sensitive substrings, first match
  // decides): "Pneu" is the tyre; "Roda" with "LOD0" appends a rim model, other "Roda" parts
  // are ignored; "Disco" takes the mesh renderer on that object as the disc. Without a source
  // the pack is left empty.
  void AutoAssign();
};

}  // namespace game
