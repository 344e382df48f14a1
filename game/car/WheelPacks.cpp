/*
 * Sorts the skinned parts of a source model into tyre, rim models and brake disc by object name.
 */
#include "game/car/WheelPacks.h"

#include <string>

namespace game {

void WheelPacks::AutoAssign() {
  wheels.clear();
  if (!wheelToAssign) return;
  for (engine::SkinnedMeshRenderer* part :
       wheelToAssign->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
    const std::string& name = part->gameObject().name;
    if (name.find("Pneu") != std::string::npos) {
      tire.Reset(part);
    } else if (name.find("Roda") != std::string::npos) {
      if (name.find("LOD0") != std::string::npos) {
        // Append order becomes the rim-model index, so reordering the source's children changes
        // which rim a given index selects.
        wheels.push_back(WheelScheme{part->sharedMesh(), part->sharedMaterials()});
      }
    } else if (name.find("Disco") != std::string::npos) {
      disco.Reset(part->gameObject().GetComponent<engine::MeshRenderer>());
    }
  }
}

}  // namespace game
