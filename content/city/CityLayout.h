#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math/Color.h"
#include "engine/core/math/Vector3.h"

namespace content {

// One waypoint of the city's lane graph: links are one-way, to the waypoints a car in this
// lane may drive on to. Weight is the extra cost of passing (junctions cost more).
struct CityWaypoint {
  engine::Vector3 position;  // world, m, on the road surface
  int weight = 1;
  std::vector<int> neighbours;  // indexes into the waypoint list
};

// A solid box of the city (a building, a kiosk, a lamp post): drawn and collided with.
struct CityBox {
  engine::Vector3 center;  // world, m
  engine::Vector3 size;    // m
  engine::Color color;
};

enum class BlockKind : std::uint8_t { kBuildings, kPark, kCarShop, kGarage };

// One city block between four roads: a raised sidewalk slab with what stands on it.
struct CityBlock {
  int column = 0;  // along x
  int row = 0;     // along z
  BlockKind kind = BlockKind::kBuildings;
  engine::Vector3 center;          // world, m, at road level
  float size = 0.0F;               // m, side of the slab (sidewalk included)
  std::vector<CityBox> buildings;  // static colliders, batched into one mesh per block
  std::vector<CityBox> props;      // lamp posts, tree trunks, kiosks: also colliders
  std::vector<CityBox> decor;      // drawn only: lamp heads, canopies, lot paint, doors
  std::vector<CityBox> lampHeads;  // the lamp heads among the decor (they glow at night)
  // World, m: where each lamp's light hangs, under its head.
  std::vector<engine::Vector3> lamps;
};

// A place cars are put down: on a lane, facing along it.
struct CitySpawn {
  engine::Vector3 position;  // world, m
  float heading = 0.0F;      // degrees about the up axis, 0 = +z
};

// A lot with a purpose (the car shop, the garage): the block and its entrance on the street.
struct CityLot {
  int block = -1;            // index into blocks
  engine::Vector3 entrance;  // world, m, on the sidewalk in front of the gate
  engine::Vector3 center;    // world, m
};

// The procedural city as plain data: a square grid of roads around blocks, its lane graph and
// the places the game needs. Generate is a pure function of the seed and the settings.
struct CityLayout {
  struct Settings {
    int blocks = 16;                // per side
    float blockSize = 110.0F;       // m, slab side, sidewalk included
    float roadWidth = 16.0F;        // m, kerb to kerb
    float sidewalk = 4.0F;          // m
    float laneOffset = 3.5F;        // m from the road's centre line to a lane's
    float waypointSpacing = 20.0F;  // m, about, along a lane
    float kerbHeight = 0.12F;       // m
  };

  static constexpr int kGroundLayer = 0;    // the road surface
  static constexpr int kSolidLayer = 11;    // buildings, sidewalks, props: seen by the police's
                                            // line of sight and feelers
  static constexpr int kTrafficLayer = 12;  // civilian cars: in the police's sight and feelers
  static constexpr int kJunctionWeight = 5;

  std::uint64_t seed = 0;
  Settings settings;
  float halfExtent = 0.0F;   // m, the city spans −halfExtent … +halfExtent on x and z
  std::vector<float> roads;  // centre coordinate of each road line, same on x and z
  std::vector<CityBlock> blocks;
  std::vector<CityWaypoint> waypoints;
  std::vector<CitySpawn> spawnPoints;
  CityLot carShop;
  CityLot garage;

  static CityLayout Generate(std::uint64_t seed, const Settings& settings);
  static CityLayout Generate(std::uint64_t seed) { return Generate(seed, Settings{}); }

  // A 64-bit digest of every value of the layout, for determinism checks.
  std::uint64_t Hash() const;
  // The block whose slab holds the point (x, z), −1 on a road.
  int BlockAt(float x, float z) const;
};

}  // namespace content
