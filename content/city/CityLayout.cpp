/*
 * Generates a city as plain data: a square grid of roads, blocks filled with boxes, two lots, a
 * graph of lane waypoints and a list of spawn points. All randomness comes from one CityRandom, so
 * an added or dropped draw shifts whatever is generated after it. The steps build on each other:
 * roads place the blocks, blocks place the lots, and the lanes must exist before junctions link
 * them and spawn points pick from them. Hash folds the result into one number, and BlockAt turns a
 * position back into a block index.
 */
#include "content/city/CityLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "content/city/CityRandom.h"

namespace content {

namespace {

using engine::Color;
using engine::Vector3;

// AddBuildings picks from this table with Int(0, 7), so its length and that range have to change
// together.
constexpr std::array<Color, 8> kFacades{{{0.72F, 0.70F, 0.66F, 1.0F},
                                         {0.80F, 0.74F, 0.62F, 1.0F},
                                         {0.62F, 0.36F, 0.28F, 1.0F},
                                         {0.45F, 0.55F, 0.66F, 1.0F},
                                         {0.86F, 0.84F, 0.80F, 1.0F},
                                         {0.55F, 0.58F, 0.60F, 1.0F},
                                         {0.76F, 0.60F, 0.45F, 1.0F},
                                         {0.35F, 0.42F, 0.50F, 1.0F}}};
constexpr Color kPole{0.30F, 0.31F, 0.33F, 1.0F};
constexpr Color kLampHead{1.0F, 0.93F, 0.70F, 1.0F};
constexpr Color kTrunk{0.36F, 0.25F, 0.16F, 1.0F};
constexpr Color kCanopy{0.22F, 0.48F, 0.22F, 1.0F};

// One factor for all three channels changes the brightness and keeps the hue; the cap holds each
// channel at 1. Uses up one draw.
Color Vary(Color c, CityRandom& random) {
  const float k = random.Range(0.88F, 1.08F);
  return Color{std::min(1.0F, c.r * k), std::min(1.0F, c.g * k), std::min(1.0F, c.b * k), 1.0F};
}

// Splits a length into `parts` pieces of random share (each at least 60 % of an even share).
std::vector<float> Splits(float length, int parts, CityRandom& random) {
  std::vector<float> weights;
  float sum = 0.0F;
  for (int i = 0; i < parts; ++i) {
    weights.push_back(random.Range(0.6F, 1.4F));
    sum += weights.back();
  }
  // Running sums of the weighted pieces, giving parts + 1 edges: weights 0.8 and 1.2 over 60 m
  // yield 0, 24 and 60.
  std::vector<float> edges{0.0F};
  for (const float w : weights)
    edges.push_back(edges.back() + length * w / sum);
  // The running sum picks up rounding errors, so the last edge is set to the exact length.
  edges.back() = length;
  return edges;
}

// Sides 0 to 3 are +x, -x, +z and -z, with four posts each. Nothing is drawn from the random
// source, so changing the posts leaves the rest of the city as it was.
void AddLampPosts(CityBlock& block, const CityLayout::Settings& s) {
  const float half = 0.5F * s.blockSize;
  const float inset = half - 0.8F;  // 0.8 m in from the kerb
  constexpr int kPerSide = 4;
  for (int side = 0; side < 4; ++side) {
    for (int i = 0; i < kPerSide; ++i) {
      // Each post stands in the middle of its quarter of the side, which keeps the corners free:
      // on a 60 m block at -22.5, -7.5, 7.5 and 22.5.
      const float along = -half + s.blockSize * (static_cast<float>(i) + 0.5F) / kPerSide;
      const float sx = side == 0 ? inset : side == 1 ? -inset : along;
      const float sz = side == 2 ? inset : side == 3 ? -inset : along;
      const Vector3 base = block.center + Vector3{sx, s.kerbHeight, sz};
      // The pole is a prop and so becomes solid in BuildCity; its head is decor and does not.
      block.props.push_back(CityBox{base + Vector3{0.0F, 3.0F, 0.0F}, {0.25F, 6.0F, 0.25F}, kPole});
      // The head leans out over the road.
      const Vector3 out = side == 0   ? Vector3{0.6F, 0.0F, 0.0F}
                          : side == 1 ? Vector3{-0.6F, 0.0F, 0.0F}
                          : side == 2 ? Vector3{0.0F, 0.0F, 0.6F}
                                      : Vector3{0.0F, 0.0F, -0.6F};
      const bool alongX = side >= 2;
      const CityBox head{base + out + Vector3{0.0F, 6.0F, 0.0F},
                         alongX ? Vector3{0.5F, 0.25F, 1.4F} : Vector3{1.4F, 0.25F, 0.5F},
                         kLampHead};
      block.decor.push_back(head);
      // Stored a second time because decor feeds the block's own mesh, while lampHeads feeds the
      // separate glow mesh.
      block.lampHeads.push_back(head);
      // The light point lies below the head, which reaches only 0.125 m down from its centre, so
      // the point is clear of the box.
      block.lamps.push_back(head.center - Vector3{0.0F, 0.4F, 0.0F});
    }
  }
}

// Cuts the block inside its sidewalks into two or three strips each way and puts one building in
// each cell, four to nine in all. `centreShare` runs from 0 at the city's rim to 1 in its middle.
void AddBuildings(CityBlock& block, const CityLayout::Settings& s, float centreShare,
                  CityRandom& random) {
  const float inner = s.blockSize - 2.0F * s.sidewalk;
  const float x0 = block.center.x - 0.5F * inner;
  const float z0 = block.center.z - 0.5F * inner;
  const std::vector<float> xs = Splits(inner, random.Int(2, 3), random);
  const std::vector<float> zs = Splits(inner, random.Int(2, 3), random);
  // Taller towards the middle of the city.
  const float tall = 12.0F + 48.0F * centreShare * centreShare;
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    for (std::size_t j = 0; j + 1 < zs.size(); ++j) {
      const float setback = random.Range(0.5F, 3.0F);
      // The setback comes off both sides of the cell, so neighbours stand at least 1 m apart.
      // Width and depth stay positive as long as a cell is wider than 6 m, twice the largest
      // setback.
      const float w = xs[i + 1] - xs[i] - 2.0F * setback;
      const float d = zs[j + 1] - zs[j] - 2.0F * setback;
      // At the rim `tall` is 12, giving heights from the 6 m floor up to 13.2 m; in the very
      // middle it is 60, giving 27 to 66 m.
      const float h = std::max(6.0F, tall * random.Range(0.45F, 1.1F));
      const Color facade = Vary(kFacades[static_cast<std::size_t>(random.Int(0, 7))], random);
      block.buildings.push_back(CityBox{{x0 + 0.5F * (xs[i] + xs[i + 1]), s.kerbHeight + 0.5F * h,
                                         z0 + 0.5F * (zs[j] + zs[j + 1])},
                                        {w, h, d},
                                        facade});
    }
  }
}

void AddPark(CityBlock& block, const CityLayout::Settings& s, CityRandom& random) {
  const float inner = s.blockSize - 2.0F * s.sidewalk;
  // The lawn's top lies 5 cm above the pavement, so the two surfaces do not flicker against each
  // other.
  block.decor.push_back(CityBox{block.center + Vector3{0.0F, s.kerbHeight + 0.03F, 0.0F},
                                {inner, 0.04F, inner},
                                {0.33F, 0.55F, 0.28F, 1.0F}});
  const int trees = random.Int(10, 18);
  for (int t = 0; t < trees; ++t) {
    // Keeps trunks within 42 % of the inner width from the centre, so with 50 m inside the
    // sidewalks they stay within 21 m.
    const Vector3 at = block.center + Vector3{random.Range(-0.42F, 0.42F) * inner, s.kerbHeight,
                                              random.Range(-0.42F, 0.42F) * inner};
    const float height = random.Range(3.0F, 5.0F);
    block.props.push_back(
        CityBox{at + Vector3{0.0F, 0.5F * height, 0.0F}, {0.5F, height, 0.5F}, kTrunk});
    const float crown = random.Range(3.0F, 5.5F);
    // The crown is 0.8 of its width high, so raising its centre by 0.4 of the width rests its
    // underside on top of the trunk.
    block.decor.push_back(CityBox{at + Vector3{0.0F, height + 0.4F * crown, 0.0F},
                                  {crown, 0.8F * crown, crown},
                                  Vary(kCanopy, random)});
  }
}

// A showroom at the back, a painted lot in front opening onto the road on the −z side.
void AddLot(CityBlock& block, const CityLayout::Settings& s, bool shop) {
  const float inner = s.blockSize - 2.0F * s.sidewalk;
  const Color surface = shop ? Color{0.85F, 0.78F, 0.35F, 1.0F} : Color{0.80F, 0.45F, 0.20F, 1.0F};
  const Color hall = shop ? Color{0.30F, 0.55F, 0.80F, 1.0F} : Color{0.55F, 0.55F, 0.58F, 1.0F};
  const float y = s.kerbHeight;
  block.decor.push_back(
      CityBox{block.center + Vector3{0.0F, y + 0.03F, 0.0F}, {inner, 0.04F, inner}, surface});
  const float depth = 0.35F * inner;
  const float height = shop ? 9.0F : 7.0F;
  // The hall's back wall is flush with the inner edge on the +z side: with inner = 50 it is 17.5 m
  // deep and spans z from 7.5 to 25.
  block.buildings.push_back(
      CityBox{block.center + Vector3{0.0F, y + 0.5F * height, 0.5F * inner - 0.5F * depth},
              {0.8F * inner, height, depth},
              hall});
  // Parking bays: white stripes on the lot.
  for (int i = -4; i <= 4; ++i) {
    // Nine stripes 8 m apart, from -32 to 32 m. Their underside is 1 cm above the lot's surface,
    // which tops out at 5 cm.
    block.decor.push_back(
        CityBox{block.center + Vector3{static_cast<float>(i) * 8.0F, y + 0.07F, -0.05F * inner},
                {0.3F, 0.02F, 7.0F},
                Color::White()});
  }
  // The gate (a door for the garage, a sign for the shop) faces the lot.
  const float doorZ = 0.5F * inner - depth - 0.05F;
  // The shop's 3 m sign is centred 1.5 m above the roof and so stands on it; the garage's 5 m door
  // is centred at 2.5 m and so stands on the lot.
  block.decor.push_back(
      CityBox{block.center + Vector3{0.0F, y + (shop ? height + 1.5F : 2.5F), doorZ},
              shop ? Vector3{24.0F, 3.0F, 0.4F} : Vector3{12.0F, 5.0F, 0.2F},
              shop ? Color{0.95F, 0.2F, 0.15F, 1.0F} : Color{0.15F, 0.15F, 0.17F, 1.0F}});
}

// Both ends are inclusive, and a lane's waypoints have consecutive indices.
struct Lane {
  int first = 0;  // first waypoint index
  int last = 0;   // last waypoint index
};

}  // namespace

CityLayout CityLayout::Generate(std::uint64_t seed, const Settings& settings) {
  // Two blocks are the least for which the first spawn point's segment, n / 2 - 1, exists. The
  // other tests keep some ground inside the sidewalks, the lanes on the asphalt and the spacing
  // usable as a divisor.
  if (settings.blocks < 2 || settings.blockSize <= 2.0F * settings.sidewalk ||
      settings.roadWidth <= 2.0F * settings.laneOffset || settings.waypointSpacing <= 0.0F) {
    throw std::invalid_argument("City settings do not describe a street grid");
  }
  CityLayout city;
  city.seed = seed;
  city.settings = settings;
  CityRandom random(seed);
  const Settings& s = settings;
  const int n = s.blocks;
  const float pitch = s.blockSize + s.roadWidth;
  // n blocks lie between n + 1 roads, centred on the origin. With two 60 m blocks and 12 m roads
  // the pitch is 72, the half extent 78, and the roads run at -72, 0 and 72.
  city.halfExtent = 0.5F * (static_cast<float>(n) * pitch + s.roadWidth);
  for (int i = 0; i <= n; ++i) {
    city.roads.push_back(-city.halfExtent + 0.5F * s.roadWidth + static_cast<float>(i) * pitch);
  }

  // The two lots sit in the middle third of the city, side by side or apart.
  const int lo = n / 3;
  const int hi = n - 1 - n / 3;
  const int shopColumn = random.Int(lo, hi);
  const int shopRow = random.Int(lo, hi);
  int garageColumn = random.Int(lo, hi);
  const int garageRow = random.Int(lo, hi);
  if (garageColumn == shopColumn && garageRow == shopRow) {
    garageColumn = shopColumn == hi ? lo : shopColumn + 1;
  }

  for (int row = 0; row < n; ++row) {
    for (int column = 0; column < n; ++column) {
      // Blocks are appended row by row, so a block's index is row * n + column; the lots below and
      // BlockAt rely on that.
      CityBlock block;
      block.column = column;
      block.row = row;
      block.size = s.blockSize;
      block.center = Vector3{city.roads[static_cast<std::size_t>(column)] + 0.5F * pitch, 0.0F,
                             city.roads[static_cast<std::size_t>(row)] + 0.5F * pitch};
      // Falls linearly from 1 at the origin to 0 at the half extent, and is held at 0 for corner
      // blocks that lie farther out.
      const float share =
          1.0F - std::min(1.0F, std::hypot(block.center.x, block.center.z) / city.halfExtent);
      if (column == shopColumn && row == shopRow) {
        block.kind = BlockKind::kCarShop;
        AddLot(block, s, true);
      } else if (column == garageColumn && row == garageRow) {
        block.kind = BlockKind::kGarage;
        AddLot(block, s, false);
      } else if (random.Unit() < 0.08F) {
        block.kind = BlockKind::kPark;
        AddPark(block, s, random);
      } else {
        AddBuildings(block, s, share, random);
      }
      AddLampPosts(block, s);
      city.blocks.push_back(std::move(block));
    }
  }
  const auto lot = [&](int column, int row) {
    // Reads the centre from the finished block, so it may run only after the grid is filled. The
    // entrance comes out in the middle of the sidewalk's depth.
    CityLot l;
    l.block = row * n + column;
    l.center = city.blocks[static_cast<std::size_t>(l.block)].center;
    // The lot opens to the road on its −z side.
    l.entrance = l.center + Vector3{0.0F, s.kerbHeight, -0.5F * s.blockSize + 0.5F * s.sidewalk};
    return l;
  };
  city.carShop = lot(shopColumn, shopRow);
  city.garage = lot(garageColumn, garageRow);

  // Lanes: on every road line, one lane each way (driving on the right), cut into segments
  // between junctions. lanes[axis][line][direction][segment]; axis 0 runs along z (a road at
  // x = roads[line]), axis 1 along x.
  const auto count = static_cast<std::size_t>(n);
  // Two axes, n + 1 lines, two directions and n segments: 24 lanes for n = 2.
  std::vector<Lane> lanes(2 * (count + 1) * 2 * count);
  // Flattens the four indices with the segment running fastest: for n = 2, (1, 2, 0, 1) is ((1 * 3
  // + 2) * 2 + 0) * 2 + 1 = 21. Nothing is range checked, so callers must keep the segment within
  // 0 to n - 1.
  const auto laneAt = [&](int axis, int line, int dir, int segment) -> Lane& {
    return lanes[((static_cast<std::size_t>(axis) * (count + 1) + static_cast<std::size_t>(line)) *
                      2 +
                  static_cast<std::size_t>(dir)) *
                     count +
                 static_cast<std::size_t>(segment)];
  };
  const float halfRoad = 0.5F * s.roadWidth;
  for (int axis = 0; axis < 2; ++axis) {
    for (int line = 0; line <= n; ++line) {
      for (int dir = 0; dir < 2; ++dir) {
        const float sign = dir == 0 ? 1.0F : -1.0F;
        // Heading +z the right is +x; heading +x the right is −z.
        const float offset = axis == 0 ? sign * s.laneOffset : -sign * s.laneOffset;
        const float across = city.roads[static_cast<std::size_t>(line)] + offset;
        for (int segment = 0; segment < n; ++segment) {
          const float a = city.roads[static_cast<std::size_t>(segment)] + halfRoad;
          const float b = city.roads[static_cast<std::size_t>(segment) + 1] - halfRoad;
          const float from = dir == 0 ? a : b;
          const float to = dir == 0 ? b : a;
          // Rounds to whole intervals, so the real spacing can differ from the setting: 60 m at 25
          // gives 3 points 30 m apart. At least two points keep the division by points - 1 valid
          // and give each lane separate ends.
          const int points =
              std::max(2, static_cast<int>(std::lround((b - a) / s.waypointSpacing)) + 1);
          Lane& lane = laneAt(axis, line, dir, segment);
          lane.first = static_cast<int>(city.waypoints.size());
          for (int p = 0; p < points; ++p) {
            const float t = static_cast<float>(p) / static_cast<float>(points - 1);
            const float along = from + (to - from) * t;
            CityWaypoint w;
            w.position = axis == 0 ? Vector3{across, 0.0F, along} : Vector3{along, 0.0F, across};
            w.weight = p == 0 || p == points - 1 ? kJunctionWeight : 1;
            // This waypoint is not stored yet and will get index size(), so the next one is size()
            // + 1. The lane's last point gets no neighbour here; the junctions below supply them.
            if (p + 1 < points) w.neighbours.push_back(static_cast<int>(city.waypoints.size()) + 1);
            city.waypoints.push_back(std::move(w));
          }
          lane.last = static_cast<int>(city.waypoints.size()) - 1;
        }
      }
    }
  }
  // Junction (a, b) at x = roads[a], z = roads[b]: every lane arriving may go on straight, left
  // or right, never back the way it came.
  for (int a = 0; a <= n; ++a) {
    for (int b = 0; b <= n; ++b) {
      struct Way {
        int axis, line, dir, inSegment, outSegment;
      };
      // Arriving heading +z came along segment b−1 and leaves along segment b; heading −z the
      // other way round; likewise on x.
      const std::array<Way, 4> ways{
          {{0, a, 0, b - 1, b}, {0, a, 1, b, b - 1}, {1, b, 0, a - 1, a}, {1, b, 1, a, a - 1}}};
      for (const Way& in : ways) {
        // Roads at the rim lack a segment on one side. At junction (0, 0) only the lanes heading
        // -z and -x arrive, and only those heading +z and +x leave, so each arrival has a single
        // exit, round the corner.
        if (in.inSegment < 0 || in.inSegment >= n) continue;
        const int from = laneAt(in.axis, in.line, in.dir, in.inSegment).last;
        for (const Way& out : ways) {
          if (out.outSegment < 0 || out.outSegment >= n) continue;
          if (out.axis == in.axis && out.dir != in.dir) continue;  // a U-turn
          city.waypoints[static_cast<std::size_t>(from)].neighbours.push_back(
              laneAt(out.axis, out.line, out.dir, out.outSegment).first);
        }
      }
    }
  }

  // Spawn points: the first in the lane nearest the city's middle heading +z, the rest
  // spread over the grid at random mid-segments.
  const auto spawnOn = [&](int axis, int line, int dir, int segment) {
    const Lane& lane = laneAt(axis, line, dir, segment);
    // Consecutive indices make the average the middle waypoint; a lane of just two points yields
    // its first.
    const CityWaypoint& mid =
        city.waypoints[static_cast<std::size_t>((lane.first + lane.last) / 2)];
    const float heading = axis == 0 ? (dir == 0 ? 0.0F : 180.0F) : (dir == 0 ? 90.0F : -90.0F);
    city.spawnPoints.push_back(CitySpawn{mid.position, heading});
  };
  spawnOn(0, n / 2, 0, n / 2 - 1);
  // Lines run from 0 to n but segments only to n - 1, hence the different upper limits.
  for (int i = 0; i < 23; ++i) {
    spawnOn(random.Int(0, 1), random.Int(0, n), random.Int(0, 1), random.Int(0, n - 1));
  }
  return city;
}

namespace {
// Mixes in one byte at a time, xor first and then multiply, so the order of the data counts. The
// product wraps modulo 2^64, which is well defined for unsigned integers.
struct Fnv {
  std::uint64_t h = 1469598103934665603ULL;
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      h ^= p[i];
      h *= 1099511628211ULL;
    }
  }
  // Hashes the bit pattern, so even the smallest change in a float shows, and 0 and -0 count as
  // different.
  void F(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Bytes(&bits, sizeof bits);
  }
  void I(std::int64_t v) { Bytes(&v, sizeof v); }
  void V(Vector3 v) {
    F(v.x);
    F(v.y);
    F(v.z);
  }
  void Box(const CityBox& b) {
    V(b.center);
    V(b.size);
    F(b.color.r);
    F(b.color.g);
    F(b.color.b);
    F(b.color.a);
  }
};
}  // namespace

std::uint64_t CityLayout::Hash() const {
  Fnv f;
  f.I(static_cast<std::int64_t>(seed));
  f.F(halfExtent);
  for (const float r : roads)
    f.F(r);
  for (const CityBlock& b : blocks) {
    f.I(b.column);
    f.I(b.row);
    f.I(static_cast<int>(b.kind));
    f.V(b.center);
    for (const auto* list : {&b.buildings, &b.props, &b.decor, &b.lampHeads}) {
      // The length goes in ahead of the boxes, so moving a box from the end of one list to the
      // start of the next changes the input.
      f.I(static_cast<std::int64_t>(list->size()));
      for (const CityBox& box : *list)
        f.Box(box);
    }
    for (const Vector3& lamp : b.lamps)
      f.V(lamp);
  }
  for (const CityWaypoint& w : waypoints) {
    f.V(w.position);
    f.I(w.weight);
    for (const int n : w.neighbours)
      f.I(n);
  }
  for (const CitySpawn& s : spawnPoints) {
    f.V(s.position);
    f.F(s.heading);
  }
  for (const CityLot* l : {&carShop, &garage}) {
    // The lot's centre is left out because it is a copy of its block's centre, which is already
    // hashed.
    f.I(l->block);
    f.V(l->entrance);
  }
  return f.h;
}

// Returns the index into `blocks`, or -1 for a point on a road or outside the grid.
int CityLayout::BlockAt(float x, float z) const {
  const float pitch = settings.blockSize + settings.roadWidth;
  // The first block starts one road width in from the city's edge. The whole part of fx is the
  // column and the fraction is the place within the pitch.
  const float fx = (x + halfExtent - settings.roadWidth) / pitch;
  const float fz = (z + halfExtent - settings.roadWidth) / pitch;
  // Tested before the casts, which cut towards zero and would turn -0.5 into column 0.
  if (fx < 0.0F || fz < 0.0F) return -1;
  const int column = static_cast<int>(fx);
  const int row = static_cast<int>(fz);
  if (column >= settings.blocks || row >= settings.blocks) return -1;
  // What is left of the pitch beyond the block is road. With 60 m blocks and 12 m roads, n = 2, x
  // = 0 lies 66 m into column 0 and gives -1, while x = 10 lies 4 m into column 1.
  if ((fx - static_cast<float>(column)) * pitch > settings.blockSize ||
      (fz - static_cast<float>(row)) * pitch > settings.blockSize) {
    return -1;
  }
  return row * settings.blocks + column;
}

}  // namespace content
