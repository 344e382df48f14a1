#pragma once

#include <memory>

namespace engine {
class Mesh;
}

namespace content {

struct CarModel;

// Procedural parts of the car models. Wheels turn about X with their outer face towards +X;
// tyre and rims carry one shape key, "Size", that makes them 15 % larger in radius at 100.

// Body shell lofted along z with wheel arches, roof, bumpers and lamps. Sub-meshes: 0 paint,
// 1 trim, 2 head lamps, 3 tail lamps.
std::shared_ptr<engine::Mesh> CarBodyMesh(const CarModel& model);
// Height of the head lamps' centre, m (the headlight flares sit there).
float HeadLampHeight(const CarModel& model);
// The glasshouse between belt and roof.
std::shared_ptr<engine::Mesh> CarWindowsMesh(const CarModel& model);
std::shared_ptr<engine::Mesh> TyreMesh(float radius, float width);
// A rim of `spokes` spokes of `spokeWidth` (share of the radius); `dish` sets the spokes back
// from the lip (share of the width).
std::shared_ptr<engine::Mesh> RimMesh(float radius, float width, int spokes, float spokeWidth,
                                      float dish);
// The plain low-detail rim: a dished disc.
std::shared_ptr<engine::Mesh> RimLodMesh(float radius, float width);
// The brake disc.
std::shared_ptr<engine::Mesh> BrakeDiscMesh(float radius);

}  // namespace content
