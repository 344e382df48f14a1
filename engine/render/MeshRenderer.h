#pragma once

#include "engine/render/Renderer.h"

namespace engine {

// Draws the mesh of the MeshFilter on the same object, one material slot per sub-mesh.
class MeshRenderer : public Renderer {};

}  // namespace engine
