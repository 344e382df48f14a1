#pragma once

namespace engine {
class GameObject;
}

namespace content {

struct CityLayout;

// The wall round the city: its inner face kEdgeBarrierGap m past the outer roads' edge.
inline constexpr float kEdgeBarrierGap = 3.0F;             // m
inline constexpr float kEdgeBarrierThickness = 0.8F;       // m
inline constexpr float kEdgeBarrierHeight = 1.8F;          // m, as drawn
inline constexpr float kEdgeBarrierColliderHeight = 6.0F;  // m, what stops cars
inline constexpr float kEdgeBarrierPanel = 3.0F;           // m, each red or white panel
// Point lights the street lamps share at night: the most any quality level shades, as the
// car lights take their share of the budget too.
inline constexpr int kStreetLampLights = 12;

// Turns a city layout into scene objects under one "City" root: the ground (one box collider
// under the whole grid, drawn as asphalt), the road markings as one mesh, the edge barrier
// (a wall round everything, solid), and per block one
// object holding one batched mesh (sidewalk, buildings, props, decor, vertex-coloured, one
// material) and a box collider for the slab, each building and each prop. Solids are on
// CityLayout::kSolidLayer, the ground on kGroundLayer. "StreetLamps" holds the lamp heads'
// glow and the lamps' lights (StreetLamps), dark until the night lights come on.
engine::GameObject& BuildCity(const CityLayout& city);

}  // namespace content
