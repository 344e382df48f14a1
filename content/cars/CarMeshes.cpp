/*
 * Generates the meshes of a car in code: a body shell and glasshouse from a model's dimensions,
 * and tyre, rim, low-detail rim and brake disc from a radius and a width. Car parts use x across,
 * y up from the ground and z forward, while wheel parts are revolved about their own x axis at the
 * origin. Each mesh function fills a local MeshBuilder, gives its faces a rough outward vector and
 * ends with Finish, so no state passes between calls. Tyres and both rims then go through
 * WithSizeKey, which needs the finished vertices.
 */
#include "content/cars/CarMeshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "content/cars/CarModel.h"
#include "content/cars/MeshBuilder.h"
#include "engine/core/math/Vector3.h"
#include "engine/render/Mesh.h"

namespace content {

namespace {

using engine::Vector3;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kSizeKeyGrowth = 0.15F;  // radius share added by the "Size" key at 100
constexpr int kWheelSegments = 32;
constexpr int kSectionSplits = 3;  // pieces of each edge of the body's cross-section

// Piecewise linear through (x, y) points sorted by x, held flat beyond the ends.
float Profile(const std::vector<std::array<float, 2>>& points, float x) {
  // Needs at least one point, since front() is read before any check.
  if (x <= points.front()[0]) return points.front()[1];
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (x <= points[i][0]) {
      // Here x is already above the previous point, so the span is positive; the floor only bounds
      // the quotient for points almost on top of each other. Between (0, 0.1) and (0.3, 0), x =
      // 0.15 gives t = 0.5 and a result of 0.05.
      const float t = (x - points[i - 1][0]) / std::max(points[i][0] - points[i - 1][0], 1e-4F);
      return points[i - 1][1] + (points[i][1] - points[i - 1][1]) * t;
    }
  }
  return points.back()[1];
}

// A closed (r, x) profile revolved about the X axis; `centre` (r, x) is inside the profile and
// decides which way the faces look.
void Lathe(MeshBuilder& builder, const std::vector<std::array<float, 2>>& profile,
           std::array<float, 2> centre, bool closed = true) {
  const int count = static_cast<int>(profile.size());
  std::vector<int> first;
  std::vector<int> previous;
  for (int s = 0; s <= kWheelSegments; ++s) {
    const float a = 2.0F * kPi * static_cast<float>(s % kWheelSegments) / kWheelSegments;
    std::vector<int> ring;
    // The closing step reuses the first ring's indices instead of adding vertices, so the surface
    // is joined at the seam.
    if (s == kWheelSegments) {
      ring = first;
    } else {
      for (const auto& p : profile) {
        ring.push_back(builder.AddVertex({p[1], p[0] * std::cos(a), p[0] * std::sin(a)}));
      }
    }
    if (s == 0) first = ring;
    if (!previous.empty()) {
      // Middle angle of the segment just closed. On the last step a has wrapped to 0, and -pi/32
      // is still the right direction, halfway between ring 31 and ring 0.
      const float mid = a - kPi / kWheelSegments;
      const Vector3 radial{0.0F, std::cos(mid), std::sin(mid)};
      for (int i = 0; i < (closed ? count : count - 1); ++i) {
        const int j = (i + 1) % count;
        const auto& pi = profile[static_cast<std::size_t>(i)];
        const auto& pj = profile[static_cast<std::size_t>(j)];
        // The edge's midpoint relative to the centre gives the outward side. For a tyre of radius
        // 0.35 the tread lies at +0.063 from the centre and faces away from the axle; the inner
        // edge lies at -0.063 and faces towards it.
        const float r = 0.5F * (pi[0] + pj[0]) - centre[0];
        const float x = 0.5F * (pi[1] + pj[1]) - centre[1];
        builder.AddQuad(previous[static_cast<std::size_t>(i)], ring[static_cast<std::size_t>(i)],
                        ring[static_cast<std::size_t>(j)], previous[static_cast<std::size_t>(j)],
                        Vector3{x, 0.0F, 0.0F} + radial * r);
      }
    }
    previous = ring;
  }
}

// Adds one delta per vertex, in the mesh's own vertex order, so it must run after the geometry is
// complete. Only y and z grow, in proportion to their distance from the axle: a 0.35 radius
// reaches 0.4025 at full weight and the width stays. Tyre and rim share the factor, so they keep
// fitting each other.
std::shared_ptr<engine::Mesh> WithSizeKey(std::shared_ptr<engine::Mesh> mesh) {
  std::vector<Vector3> deltas;
  deltas.reserve(mesh->vertices().size());
  for (const Vector3& v : mesh->vertices()) {
    deltas.push_back({0.0F, v.y * kSizeKeyGrowth, v.z * kSizeKeyGrowth});
  }
  mesh->AddBlendShape("Size", std::move(deltas));
  return mesh;
}

// One slice across the body at z; halfWidth is measured at the slice's widest point, and top must
// lie above bottom.
struct Station {
  float z;
  float bottom;
  float top;
  float halfWidth;
};

// The body's cross-section at one station: right half from the top centre down, then the left
// half back up.
std::vector<Vector3> Section(const Station& s) {
  const float h = s.top - s.bottom;
  const float w = s.halfWidth;
  const std::array<std::array<float, 2>, 6> right{{{0.0F, s.top},
                                                   {0.78F * w, s.top},
                                                   {0.97F * w, s.top - 0.12F * h},
                                                   {w, s.bottom + 0.25F * h},
                                                   {0.92F * w, s.bottom},
                                                   {0.0F, s.bottom}}};
  std::vector<Vector3> corners;
  for (const auto& p : right)
    corners.push_back({p[0], p[1], s.z});
  // Mirrors points 4 down to 1. The first and last lie on the centre line and would be doubled;
  // stopping at 1 also keeps the unsigned index from wrapping. That makes 10 corners.
  for (std::size_t i = right.size() - 2; i >= 1; --i) {
    corners.push_back({-right[i][0], right[i][1], s.z});
  }
  // Points along each edge as well as at the corners: a dent in a door or a wing has vertices
  // to push in (the edges stay straight, so the undented shape is the same).
  std::vector<Vector3> ring;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Vector3 a = corners[i];
    const Vector3 b = corners[(i + 1) % corners.size()];
    // Starts on the corner and stops short of the next one, which the following edge adds itself:
    // 10 edges of 3 points give 30 per ring.
    for (int k = 0; k < kSectionSplits; ++k) {
      ring.push_back(Vector3::Lerp(a, b, static_cast<float>(k) / kSectionSplits));
    }
  }
  return ring;
}

// Closes an end with a fan around the average of the ring, which must not be empty. It adds its
// own copies of the ring points, so the cap shares no vertices with the shell's sides.
void Cap(MeshBuilder& builder, const std::vector<Vector3>& ring, Vector3 outward, int subMesh) {
  Vector3 centre = Vector3::Zero();
  for (const Vector3& p : ring)
    centre = centre + p;
  centre = centre * (1.0F / static_cast<float>(ring.size()));
  const int c = builder.AddVertex(centre);
  std::vector<int> ids;
  for (const Vector3& p : ring)
    ids.push_back(builder.AddVertex(p));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    builder.AddTriangle(c, ids[i], ids[(i + 1) % ids.size()], outward, subMesh);
  }
}

}  // namespace

float HeadLampHeight(const CarModel& m) {
  // Midpoint of the bumper's top edge and the nose's top edge. CarBodyMesh repeats both offsets
  // for the bumper box, the top profile and the lamp size, so they have to change together.
  return 0.5F * ((m.bodyBottom + 0.21F) + (m.hoodHeight - 0.2F));
}

// Sub-meshes are 0 for shell and roof, 1 for bumpers, 2 for front lamps and 3 for rear lamps.
std::shared_ptr<engine::Mesh> CarBodyMesh(const CarModel& m) {
  const float half = 0.5F * m.length;
  const float restCentre = m.wheelRadius;  // wheel centre height standing
  // Height of the upper outline along z. Profile expects ascending z, so the cabin has to end more
  // than 0.4 m behind the nose and begin more than 0.3 m ahead of the tail.
  const std::vector<std::array<float, 2>> top{
      {-half, m.trunkHeight - 0.16F},      {-half + 0.25F, m.trunkHeight},
      {m.cabinRear - 0.05F, m.beltHeight}, {m.cabinFront + 0.05F, m.beltHeight},
      {half - 0.35F, m.hoodHeight},        {half, m.hoodHeight - 0.2F}};
  // Shares of m.halfWidth, narrowing the body towards both ends; the lift below is in metres and
  // raises the underside there.
  const std::vector<std::array<float, 2>> width{
      {-half, 0.9F}, {-half + 0.3F, 1.0F}, {half - 0.4F, 1.0F}, {half, 0.88F}};
  const std::vector<std::array<float, 2>> lift{
      {-half, 0.1F}, {-half + 0.3F, 0.0F}, {half - 0.3F, 0.0F}, {half, 0.12F}};
  const float archRadius = 1.25F * m.wheelRadius;
  auto bottomAt = [&](float z) {
    float bottom = m.bodyBottom + Profile(lift, z);
    for (const float axle : {-m.halfWheelbase, m.halfWheelbase}) {
      const float d = (z - axle) / archRadius;
      // Inside the arch the underside follows a half ellipse around the wheel centre; the test
      // also keeps the square root's argument positive. With a 0.35 wheel the arch reaches 0.4375
      // to each side of the axle and peaks at 0.35 + 0.392 = 0.742.
      if (std::fabs(d) < 1.0F) {
        bottom = std::max(bottom, restCentre + 1.12F * m.wheelRadius * std::sqrt(1.0F - d * d));
      }
    }
    return bottom;
  };

  std::vector<float> zs;
  for (float z = -half; z < half; z += 0.1F)
    zs.push_back(z);
  // The loop stops before the nose, so the exact end is added here and the last slice may be
  // shorter than the others.
  zs.push_back(half);
  std::vector<std::vector<int>> rings;
  std::vector<Station> stations;
  MeshBuilder builder;
  for (const float z : zs) {
    const float t = Profile(top, z);
    // Keeps the section at least 0.12 high where an arch comes close to a low hood: with a top of
    // 0.8 and an arch at 0.742, the bottom becomes 0.68.
    Station s{z, std::min(bottomAt(z), t - 0.12F), t, m.halfWidth * Profile(width, z)};
    stations.push_back(s);
    std::vector<int> ring;
    for (const Vector3& p : Section(s))
      ring.push_back(builder.AddVertex(p));
    if (!rings.empty()) {
      const std::vector<int>& prev = rings.back();
      const Station& ps = stations[stations.size() - 2];
      // Mean height of the two slices, used as a point inside the shell. Taking mid.z away below
      // leaves an outward vector with no part along the car.
      const Vector3 axis{0.0F, 0.25F * (s.top + s.bottom + ps.top + ps.bottom), 0.0F};
      // Point i of one ring joins point i of the next, which works because Section returns the
      // same count and order for each station.
      for (std::size_t i = 0; i < ring.size(); ++i) {
        const std::size_t j = (i + 1) % ring.size();
        const Vector3 mid = (builder.vertices()[static_cast<std::size_t>(ring[i])] +
                             builder.vertices()[static_cast<std::size_t>(prev[j])]) *
                            0.5F;
        builder.AddQuad(prev[i], ring[i], ring[j], prev[j], mid - Vector3{0.0F, axis.y, mid.z});
      }
    }
    rings.push_back(std::move(ring));
  }
  Cap(builder, Section(stations.front()), Vector3::Back(), 0);
  Cap(builder, Section(stations.back()), Vector3::Forward(), 0);

  // Roof panel over the glasshouse, at full height.
  const float roofRear = m.cabinRear + 0.45F;
  const float roofFront = m.cabinFront - 0.6F;
  // The vectors after the centre are half extents. The panel overlaps the glass top by 0.015, and
  // its ends and 0.7 width match the raised stations in CarWindowsMesh, plus 0.04 of overhang at
  // each end.
  builder.AddBox({0.0F, m.roofHeight + 0.015F, 0.5F * (roofRear + roofFront)},
                 {0.7F * m.halfWidth, 0.0F, 0.0F}, {0.0F, 0.03F, 0.0F},
                 {0.0F, 0.0F, 0.5F * (roofFront - roofRear) + 0.04F}, 0);
  // Bumpers and sills in trim.
  for (const float end : {-1.0F, 1.0F}) {
    // With a half depth of 0.08 the bumper stands 0.02 beyond the end of the shell.
    const float z = end * (half - 0.06F);
    builder.AddBox({0.0F, m.bodyBottom + 0.14F, z}, {0.94F * m.halfWidth, 0.0F, 0.0F},
                   {0.0F, 0.07F, 0.0F}, {0.0F, 0.0F, 0.08F}, 1);
  }
  // Lamps: two at each end, a little proud of the shell.
  // Head lamps between the bumper and the nose's top edge.
  const float bumperTop = m.bodyBottom + 0.21F;
  const float noseTop = m.hoodHeight - 0.2F;
  // Half height of a head lamp, limited so that a flat nose still gets one. A gap of 0.19 gives
  // 0.0665, cut to 0.055.
  const float lampHalf = std::clamp(0.35F * (noseTop - bumperTop), 0.02F, 0.055F);
  for (const float side : {-1.0F, 1.0F}) {
    const float x = side * 0.62F * m.halfWidth;
    builder.AddBox({x, HeadLampHeight(m), half - 0.015F}, {0.17F * m.halfWidth, 0.0F, 0.0F},
                   {0.0F, lampHalf, 0.0F}, {0.0F, 0.0F, 0.03F}, 2);
    builder.AddBox({x, m.trunkHeight - 0.25F, -half + 0.015F}, {0.2F * m.halfWidth, 0.0F, 0.0F},
                   {0.0F, 0.05F, 0.0F}, {0.0F, 0.0F, 0.03F}, 3);
  }
  return builder.Finish("CarBody", 4);
}

std::shared_ptr<engine::Mesh> CarWindowsMesh(const CarModel& m) {
  // Stations from the rear window's foot to the windscreen's foot; hard edges, so every face
  // gets vertices of its own.
  const float belt = m.beltHeight - 0.03F;
  const float height = m.roofHeight - belt;
  // Pairs of z and share of the glass height. The feet use 0.05 rather than 0, so the end faces
  // and side panes keep some height there.
  const std::array<std::array<float, 2>, 4> stations{{{m.cabinRear, 0.05F},
                                                      {m.cabinRear + 0.45F, 1.0F},
                                                      {m.cabinFront - 0.6F, 1.0F},
                                                      {m.cabinFront, 0.05F}}};
  auto section = [&](const std::array<float, 2>& s) {
    const float y = belt + height * s[1];
    // The sides lean inwards with height: 0.909 of the half width at the feet, 0.7 at the roof.
    const float topWidth = m.halfWidth * (0.92F - 0.22F * s[1]);
    return std::array<Vector3, 4>{Vector3{-0.9F * m.halfWidth, belt, s[0]},
                                  Vector3{0.9F * m.halfWidth, belt, s[0]},
                                  Vector3{topWidth, y, s[0]}, Vector3{-topWidth, y, s[0]}};
  };
  MeshBuilder builder;
  const Vector3 centre{0.0F, belt + 0.4F * height, 0.5F * (m.cabinRear + m.cabinFront)};
  for (std::size_t s = 0; s + 1 < stations.size(); ++s) {
    const auto a = section(stations[s]);
    const auto b = section(stations[s + 1]);
    // Corners run bottom left, bottom right, top right, top left, so edge 0 is the bottom and edge
    // 3 wraps back to corner 0.
    for (std::size_t i = 1; i < 4; ++i) {  // sides and top; the bottom is inside the body
      const std::size_t j = (i + 1) % 4;
      const int p = builder.AddVertex(a[i]);
      const int q = builder.AddVertex(b[i]);
      const int r = builder.AddVertex(b[j]);
      const int t = builder.AddVertex(a[j]);
      const Vector3 mid = (a[i] + b[j]) * 0.5F;
      builder.AddQuad(p, q, r, t, mid - centre);
    }
  }
  for (const std::size_t end : {std::size_t{0}, stations.size() - 1}) {
    const auto ring = section(stations[end]);
    const Vector3 outward = end == 0 ? Vector3::Back() : Vector3::Forward();
    const int a = builder.AddVertex(ring[0]);
    const int b = builder.AddVertex(ring[1]);
    const int c = builder.AddVertex(ring[2]);
    const int d = builder.AddVertex(ring[3]);
    builder.AddQuad(a, b, c, d, outward);
  }
  return builder.Finish("CarWindows");
}

std::shared_ptr<engine::Mesh> TyreMesh(float radius, float width) {
  const float w = 0.5F * width;
  MeshBuilder builder;
  // The shoulders cut 0.045 off each side of the tread, so the width must exceed 0.09 for them not
  // to cross. The inner edge at 0.64 of the radius lies just under the rim's lip at 0.66.
  Lathe(builder,
        {{0.64F * radius, -w},
         {0.9F * radius, -w},
         {radius, -w + 0.045F},
         {radius, w - 0.045F},
         {0.9F * radius, w},
         {0.64F * radius, w}},
        {0.82F * radius, 0.0F});
  return WithSizeKey(builder.Finish("Tyre"));
}

std::shared_ptr<engine::Mesh> RimMesh(float radius, float width, int spokes, float spokeWidth,
                                      float dish) {
  const float face = 0.5F * width - 0.02F;
  // dish is a share of the width: at width 0.24 and dish 0.3 the face is at 0.1 and the hub sits
  // 0.072 behind it, at 0.028.
  const float back = face - dish * width;
  const float lip = 0.66F * radius;
  MeshBuilder builder;
  // Lip and barrel.
  Lathe(builder,
        {{lip - 0.035F, face - 0.05F}, {lip, face - 0.05F}, {lip, face}, {lip - 0.035F, face}},
        {lip - 0.017F, face - 0.025F});
  Lathe(builder,
        {{lip - 0.03F, -0.5F * width + 0.02F},
         {lip - 0.005F, -0.5F * width + 0.02F},
         {lip - 0.005F, face - 0.05F},
         {lip - 0.03F, face - 0.05F}},
        {lip - 0.018F, 0.0F});
  // Hub.
  const float hub = 0.2F * radius;
  Lathe(builder,
        {{0.0F, back - 0.03F}, {hub, back - 0.03F}, {hub, back + 0.02F}, {0.0F, back + 0.02F}},
        {0.5F * hub, back});
  // Spokes from the hub to the lip, leaning out to the face.
  for (int i = 0; i < spokes; ++i) {
    const float a = 2.0F * kPi * static_cast<float>(i) / static_cast<float>(spokes);
    const Vector3 radial{0.0F, std::cos(a), std::sin(a)};
    const Vector3 tangent{0.0F, -std::sin(a), std::cos(a)};
    // Spokes start inside the hub and end within the lip's thickness, so neither end leaves a gap.
    const float inner = 0.8F * hub;
    const float outer = lip - 0.02F;
    const Vector3 from = Vector3{back, 0.0F, 0.0F} + radial * inner;
    const Vector3 to = Vector3{face - 0.02F, 0.0F, 0.0F} + radial * outer;
    // Half the spoke's length, as AddBox takes half extents; spokeWidth is the full width as a
    // share of the radius.
    const Vector3 along = (to - from) * 0.5F;
    builder.AddBox((from + to) * 0.5F, Vector3{0.018F, 0.0F, 0.0F}, along,
                   tangent * (0.5F * spokeWidth * radius));
  }
  return WithSizeKey(builder.Finish("Rim"));
}

std::shared_ptr<engine::Mesh> RimLodMesh(float radius, float width) {
  const float x = -0.5F * width + 0.03F;
  const float r = 0.62F * radius;
  MeshBuilder builder;
  // The profile touches the axis, so it sweeps a solid disc without a centre hole.
  Lathe(builder, {{0.0F, x - 0.01F}, {r, x - 0.01F}, {r, x + 0.01F}, {0.0F, x + 0.01F}},
        {0.5F * r, x});
  return WithSizeKey(builder.Finish("RimLOD1"));
}

std::shared_ptr<engine::Mesh> BrakeDiscMesh(float radius) {
  const float r = 0.5F * radius;
  MeshBuilder builder;
  Lathe(builder, {{0.1F * r, -0.015F}, {r, -0.015F}, {r, 0.015F}, {0.1F * r, 0.015F}},
        {0.55F * r, 0.0F});
  // No "Size" key here, so the disc keeps its size when tyre and rim grow.
  return builder.Finish("BrakeDisc");
}

}  // namespace content
