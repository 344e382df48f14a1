#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {
class Mesh;
}

namespace game {

// Stands a plain mesh in for a skinned one: the current pose baked once.
class BakedMesh : public engine::Component {
 public:
  std::shared_ptr<engine::Mesh> mesh;          // the baked mesh
  bool keepMaterials = false;                  // keep `renderer`'s own materials
  engine::Ref<engine::MeshFilter> filter;      // shows the baked mesh
  engine::Ref<engine::MeshRenderer> renderer;  // draws it

  // Bakes the pose of `skinned` into a new mesh, hides the skinned renderer's object, shows
  // the mesh through `filter` and, unless `keepMaterials`, takes the skinned renderer's
  // materials; enables `renderer`.
  void SetBaked(engine::SkinnedMeshRenderer& skinned);
};

}  // namespace game
