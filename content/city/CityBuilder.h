#pragma once

namespace engine {
class GameObject;
}

namespace content {

struct CityLayout;

// Turns a city layout into scene objects under one "City" root: the ground (one box collider
// under the whole grid, drawn as asphalt), the road markings as one mesh, and per block one
// object holding one batched mesh (sidewalk, buildings, props, decor, vertex-coloured, one
// material) and a box collider for the slab, each building and each prop. Solids are on
// CityLayout::kSolidLayer, the ground on kGroundLayer.
engine::GameObject& BuildCity(const CityLayout& city);

}  // namespace content
