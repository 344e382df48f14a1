/*
 * Replaces a skinned renderer with a still copy of its current pose. Each call makes a new mesh,
 * and an unset filter or renderer is simply skipped.
 */
#include "game/car/BakedMesh.h"

#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"

namespace game {

void BakedMesh::SetBaked(engine::SkinnedMeshRenderer& skinned) {
  mesh = std::make_shared<engine::Mesh>();
  mesh->name = skinned.sharedMesh() ? skinned.sharedMesh()->name + " (baked)" : "Baked";
  skinned.BakeMesh(*mesh);
  skinned.gameObject().SetActive(false);
  if (filter) filter->sharedMesh() = mesh;
  if (renderer) {
    if (!keepMaterials) renderer->sharedMaterials() = skinned.sharedMaterials();
    renderer->SetEnabled(true);
  }
}

}  // namespace game
