/*
 * Gives the filter a private mesh copy on demand; assigning another asset makes own_ differ, so
 * the next mesh() call copies again.
 */
#include "engine/render/MeshFilter.h"

#include "engine/render/Mesh.h"

namespace engine {

std::shared_ptr<Mesh> MeshFilter::mesh() {
  if (sharedMesh_ != nullptr && own_.lock() != sharedMesh_) {
    sharedMesh_ = std::make_shared<Mesh>(*sharedMesh_);
    own_ = sharedMesh_;
  }
  return sharedMesh_;
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> own) {
  sharedMesh_ = std::move(own);
  own_ = sharedMesh_;
}

}  // namespace engine
