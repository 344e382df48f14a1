/*
 * Turns a finished CityLayout into scene objects under one root. Boxes are gathered in a BoxBatch,
 * which bakes their paint into vertex colours, so the ground, the markings, the barrier and each
 * block need one mesh apiece and share one material. Drawing and collision are added separately: a
 * box that is only batched can be driven through. A batch stores its vertices relative to its
 * origin, so that origin must equal the position of the object the mesh is drawn on.
 */
#include "content/city/CityBuilder.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "content/city/CityLayout.h"
#include "content/city/StreetLamps.h"
#include "engine/core/GameObject.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace content {

namespace {

using engine::Color;
using engine::Vector3;

// Boxes with flat faces and one colour each, collected into one mesh (no bottom faces: nothing
// looks up from under the city).
class BoxBatch {
 public:
  // `origin` is the world position of the object that will carry the mesh; Add subtracts it from
  // each centre to get local vertices.
  explicit BoxBatch(Vector3 origin) : origin_(origin) {}

  // `center` is in world space and `size` is the full extent; `top` paints the upward face and
  // `color` the four sides. A box adds 20 vertices and 10 triangles, because its five faces share
  // no vertices and so keep their own normals.
  void Add(Vector3 center, Vector3 size, Color color, Color top) {
    const Vector3 c = center - origin_;
    const Vector3 h = size * 0.5F;
    struct Face {
      Vector3 normal, u, v;
    };
    // u and v span the face, both at right angles to its normal. Their order need not follow a
    // winding, since Triangle settles that.
    const std::array<Face, 5> faces{{{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                     {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                     {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                                     {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
                                     {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}}};
    for (const Face& f : faces) {
      // Scaling the axes by the half size puts the face in place: for a size of (4, 2, 6) the +x
      // face has its middle 2 m from the centre, with du = (0, 0, 3) and dv = (0, 1, 0).
      const Vector3 mid = c + Vector3::Scale(f.normal, h);
      const Vector3 du = Vector3::Scale(f.u, h);
      const Vector3 dv = Vector3::Scale(f.v, h);
      // Taken before the four corners are pushed, so it is the index of the first of them.
      const int base = static_cast<int>(vertices_.size());
      for (const Vector3 p : {mid - du - dv, mid + du - dv, mid + du + dv, mid - du + dv}) {
        vertices_.push_back(p);
        normals_.push_back(f.normal);
        colors_.push_back(f.normal.y > 0.5F ? top : color);
      }
      Triangle(base, base + 1, base + 2, f.normal);
      Triangle(base, base + 2, base + 3, f.normal);
    }
  }

  // Moves the collected arrays into the mesh, so call it once, after the last Add. The uvs are all
  // zero and are sized from the mesh's vertices, which therefore have to be moved in first.
  std::shared_ptr<engine::Mesh> Finish(const std::string& name) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = name;
    mesh->vertices() = std::move(vertices_);
    mesh->normals() = std::move(normals_);
    mesh->colors() = std::move(colors_);
    mesh->uv().assign(mesh->vertices().size(), engine::Vector2{});
    mesh->SetTriangles(std::move(triangles_));
    return mesh;
  }

 private:
  // Swaps b and c when the cross product of the edges points against `outward`, so every triangle
  // ends up wound the same way round as seen from outside. The three vertices must already be
  // stored.
  void Triangle(int a, int b, int c, Vector3 outward) {
    const Vector3 pa = vertices_[static_cast<std::size_t>(a)];
    const Vector3 n = Vector3::Cross(vertices_[static_cast<std::size_t>(b)] - pa,
                                     vertices_[static_cast<std::size_t>(c)] - pa);
    if (Vector3::Dot(n, outward) >= 0.0F) {
      triangles_.insert(triangles_.end(), {a, b, c});
    } else {
      triangles_.insert(triangles_.end(), {a, c, b});
    }
  }

  Vector3 origin_;
  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Color> colors_;
  std::vector<int> triangles_;
};

// Alpha is kept and nothing is clamped, so a k above 1 can push a channel past 1.
Color Shade(Color c, float k) {
  return Color{c.r * k, c.g * k, c.b * k, c.a};
}

// Glass: the wall's colour darkened and pulled towards a sky blue.
Color Window(Color wall) {
  // Blue gets the largest constant: a wall of 0.8 in each channel becomes 0.46, 0.52, 0.60.
  return Color{0.35F * wall.r + 0.18F, 0.35F * wall.g + 0.24F, 0.35F * wall.b + 0.32F, 1.0F};
}

void Draw(engine::GameObject& object, const std::shared_ptr<engine::Mesh>& mesh,
          const std::shared_ptr<engine::Material>& material) {
  object.AddComponent<engine::MeshFilter>().sharedMesh() = mesh;
  auto& renderer = object.AddComponent<engine::MeshRenderer>();
  renderer.SetSharedMaterial(material);
  renderer.SetStatic(true);  // the city never moves: found through the renderer's grid
}

// The box is in world space but the collider's centre is relative to the object, so the object
// must have its final position before this is called.
void Solid(engine::GameObject& object, const CityBox& box) {
  auto& collider = object.AddComponent<engine::BoxCollider>();
  collider.center = box.center - object.transform().position();
  collider.size = box.size;
}

// A wall round the city just past the outer roads' kerbs: concrete with a red and white band
// to be seen from afar. Past the asphalt the ground ends within a couple of minutes' drive and
// a car would fall for a long time before anything reset it. The colliders reach well above
// the wall, so a car launched off a kerb does not hop over it.
void BuildEdgeBarrier(engine::GameObject& root, const CityLayout& city,
                      const std::shared_ptr<engine::Material>& material) {
  engine::GameObject& barrier = engine::GameObject::Create("EdgeBarrier", &root.transform());
  barrier.layer() = CityLayout::kSolidLayer;
  // For a half extent of 100 m the inner face lies at 103 m, the wall's middle at 103.4 m, and
  // each side is 207.6 m long. The length includes the thickness at both ends, so the four walls
  // overlap at the corners and leave no gap.
  const float inner = city.halfExtent + kEdgeBarrierGap;
  const float middle = inner + 0.5F * kEdgeBarrierThickness;
  const float length = 2.0F * (inner + kEdgeBarrierThickness);
  const Color concrete{0.66F, 0.65F, 0.62F, 1.0F};
  const Color red{0.82F, 0.12F, 0.1F, 1.0F};
  const Color white{0.95F, 0.95F, 0.93F, 1.0F};
  const float bandHeight = 0.5F;
  const float wallHeight = kEdgeBarrierHeight - bandHeight;
  BoxBatch mesh(Vector3::Zero());
  for (const float side : {-1.0F, 1.0F}) {
    for (const bool alongX : {true, false}) {
      // `place` and `size` swap x and z for the two walls that run along z, so the body below
      // serves all four sides.
      const auto place = [&](float along, float y) {
        return alongX ? Vector3{along, y, side * middle} : Vector3{side * middle, y, along};
      };
      const auto size = [&](float along, float height) {
        return alongX ? Vector3{along, height, kEdgeBarrierThickness}
                      : Vector3{kEdgeBarrierThickness, height, along};
      };
      mesh.Add(place(0.0F, 0.5F * wallHeight), size(length, wallHeight), concrete, concrete);
      // Only whole panels are laid, centred on the wall: a 100 m side would get 33 of them, from
      // -49.5 to 49.5, leaving half a metre at each end without a band.
      const int panels = static_cast<int>(length / kEdgeBarrierPanel);
      const float first = -0.5F * static_cast<float>(panels) * kEdgeBarrierPanel;
      for (int i = 0; i < panels; ++i) {
        const float along = first + (static_cast<float>(i) + 0.5F) * kEdgeBarrierPanel;
        const Color paint = i % 2 == 0 ? red : white;
        mesh.Add(place(along, wallHeight + 0.5F * bandHeight), size(kEdgeBarrierPanel, bandHeight),
                 paint, paint);
      }
      auto& collider = barrier.AddComponent<engine::BoxCollider>();
      // Raised by half its height so that the collider stands on the ground at y = 0. There is one
      // per side; the panels are only drawn.
      collider.center = place(0.0F, 0.5F * kEdgeBarrierColliderHeight);
      collider.size = size(length, kEdgeBarrierColliderHeight);
    }
  }
  Draw(barrier, mesh.Finish("CityEdgeBarrier"), material);
}

// The heads' glow, one unlit mesh a block a hair larger than its heads, and the pool of lights
// the lamps share; StreetLamps shows them at night.
void BuildStreetLamps(engine::GameObject& root, const CityLayout& city) {
  engine::GameObject& object = engine::GameObject::Create("StreetLamps", &root.transform());
  auto& lamps = object.AddComponent<StreetLamps>();
  auto glow = std::make_shared<engine::Material>("Unlit", "LampGlow");
  const Color lit{1.0F, 0.9F, 0.62F, 1.0F};
  for (const CityBlock& block : city.blocks) {
    if (block.lampHeads.empty()) continue;
    engine::GameObject& heads = engine::GameObject::Create(
        "Glow_" + std::to_string(block.column) + "_" + std::to_string(block.row),
        &object.transform());
    heads.transform().SetPosition(block.center);
    BoxBatch mesh(block.center);
    for (const CityBox& head : block.lampHeads) {
      // Adds 2 cm on each side, so the glow encloses the head already drawn in the block's mesh
      // instead of sharing its surfaces and flickering.
      mesh.Add(head.center, head.size + Vector3{0.04F, 0.04F, 0.04F}, lit, lit);
    }
    Draw(heads, mesh.Finish(heads.name), glow);
    heads.GetComponent<engine::MeshRenderer>()->shadowCastingMode = engine::ShadowCastingMode::kOff;
    lamps.glows.emplace_back(heads);
    lamps.lamps.insert(lamps.lamps.end(), block.lamps.begin(), block.lamps.end());
  }
  // The lights are not tied to a lamp here. A generated block alone has 16 lamps, more than the
  // whole pool, so the lights are handed over disabled, next to the list of lamp positions.
  for (int i = 0; i < kStreetLampLights; ++i) {
    engine::GameObject& holder =
        engine::GameObject::Create("LampLight" + std::to_string(i), &object.transform());
    auto& light = holder.AddComponent<engine::Light>();
    light.type = engine::LightType::kPoint;
    light.color = Color{1.0F, 0.82F, 0.55F, 1.0F};
    light.intensity = 1.7F;
    light.range = 18.0F;
    light.SetEnabled(false);
    lamps.pool.emplace_back(light);
  }
}

}  // namespace

engine::GameObject& BuildCity(const CityLayout& city) {
  const CityLayout::Settings& s = city.settings;
  engine::GameObject& root = engine::GameObject::Create("City");
  // White base colour: the vertex colours carry the paint.
  auto painted = std::make_shared<engine::Material>("Default", "CityPainted");
  painted->SetColor(Color::White());

  // Ground: asphalt over the grid and a verge around it, one collider under everything.
  engine::GameObject& ground = engine::GameObject::Create("Ground", &root.transform());
  ground.layer() = CityLayout::kGroundLayer;
  const float verge = city.halfExtent + 150.0F;
  auto& base = ground.AddComponent<engine::BoxCollider>();
  // Puts the collider's top at y = 0, level with the top of the drawn ground.
  base.center = Vector3{0.0F, -0.5F, 0.0F};
  base.size = Vector3{2.0F * verge, 1.0F, 2.0F * verge};
  BoxBatch groundMesh(Vector3::Zero());
  const Color grass{0.36F, 0.44F, 0.30F, 1.0F};
  const float h = city.halfExtent;
  // Half the width of a verge strip, 75 m here, so a strip centred at h + band reaches from the
  // asphalt's edge to the verge's end. The two z strips span the full width with the corners; the
  // x strips are only 2h long and so do not overlap them.
  const float band = 0.5F * (verge - h);
  // The verge rings the asphalt rather than lying under it: two surfaces a centimetre apart
  // flicker against each other seen from afar.
  groundMesh.Add({0.0F, -0.05F, h + band}, {2.0F * verge, 0.1F, 2.0F * band}, {}, grass);
  groundMesh.Add({0.0F, -0.05F, -h - band}, {2.0F * verge, 0.1F, 2.0F * band}, {}, grass);
  groundMesh.Add({h + band, -0.05F, 0.0F}, {2.0F * band, 0.1F, 2.0F * h}, {}, grass);
  groundMesh.Add({-h - band, -0.05F, 0.0F}, {2.0F * band, 0.1F, 2.0F * h}, {}, grass);
  groundMesh.Add({0.0F, -0.05F, 0.0F}, {2.0F * h, 0.1F, 2.0F * h}, {},
                 {0.23F, 0.235F, 0.25F, 1.0F});
  Draw(ground, groundMesh.Finish("CityGround"), painted);

  // Markings: dashed centre lines between junctions, stop lines before them.
  engine::GameObject& markings = engine::GameObject::Create("Markings", &root.transform());
  BoxBatch lines(Vector3::Zero());
  const Color white{0.92F, 0.92F, 0.88F, 1.0F};
  const float halfRoad = 0.5F * s.roadWidth;
  for (const float road : city.roads) {
    // The grid is square and the same coordinates serve both axes, so each pass marks the stretch
    // between junctions j and j + 1 on the road at x = road and on the one at z = road.
    for (std::size_t j = 0; j + 1 < city.roads.size(); ++j) {
      const float a = city.roads[j] + halfRoad;
      const float b = city.roads[j + 1] - halfRoad;
      // Dashes of 3 m with 6 m between them, none reaching into a junction: with a = 0 and b = 20
      // they cover 3 to 6 and 12 to 15.
      for (float t = a + 3.0F; t + 3.0F < b; t += 9.0F) {
        lines.Add({road, 0.01F, t + 1.5F}, {0.2F, 0.02F, 3.0F}, white, white);
        lines.Add({t + 1.5F, 0.01F, road}, {3.0F, 0.02F, 0.2F}, white, white);
      }
      // Stop lines across the lane that arrives at each end.
      lines.Add({road + 0.5F * s.laneOffset + 0.25F, 0.01F, b - 0.3F},
                {halfRoad - 0.5F, 0.02F, 0.4F}, white, white);
      // Traffic heading -z keeps to the -x side and arrives at a, so this line mirrors the one
      // above in both coordinates. The next two do the same for +x, which keeps to the -z side,
      // and for -x.
      lines.Add({road - 0.5F * s.laneOffset - 0.25F, 0.01F, a + 0.3F},
                {halfRoad - 0.5F, 0.02F, 0.4F}, white, white);
      lines.Add({b - 0.3F, 0.01F, road - 0.5F * s.laneOffset - 0.25F},
                {0.4F, 0.02F, halfRoad - 0.5F}, white, white);
      lines.Add({a + 0.3F, 0.01F, road + 0.5F * s.laneOffset + 0.25F},
                {0.4F, 0.02F, halfRoad - 0.5F}, white, white);
    }
  }
  Draw(markings, lines.Finish("CityMarkings"), painted);
  BuildEdgeBarrier(root, city, painted);

  const Color kerb{0.62F, 0.62F, 0.60F, 1.0F};
  const Color pavement{0.70F, 0.69F, 0.66F, 1.0F};
  for (const CityBlock& block : city.blocks) {
    const std::string name =
        "Block_" + std::to_string(block.column) + "_" + std::to_string(block.row);
    engine::GameObject& object = engine::GameObject::Create(name, &root.transform());
    object.layer() = CityLayout::kSolidLayer;
    object.transform().SetPosition(block.center);
    BoxBatch mesh(block.center);
    // Lifted by half the kerb height so that the slab stands on y = 0 and its top is the level the
    // buildings and props start from.
    const CityBox slab{block.center + Vector3{0.0F, 0.5F * s.kerbHeight, 0.0F},
                       {block.size, s.kerbHeight, block.size},
                       kerb};
    mesh.Add(slab.center, slab.size, kerb, pavement);
    Solid(object, slab);
    for (const CityBox& b : block.buildings) {
      mesh.Add(b.center, b.size, b.color, Shade(b.color, 0.7F));
      // Window bands on the taller ones: dark strips a hair proud of the walls.
      for (float y = b.center.y - 0.5F * b.size.y + 2.6F; y < b.center.y + 0.5F * b.size.y - 1.2F;
           y += 3.2F) {
        // The first strip is centred 2.6 m above the building's foot and the last stays more than
        // 1.2 m below the roof: a 6 m building gets one strip, a 12 m one gets three. The extra
        // 0.1 m sets the strips 5 cm out from each wall.
        mesh.Add({b.center.x, y, b.center.z}, {b.size.x + 0.1F, 0.9F, b.size.z + 0.1F},
                 Window(b.color), Shade(b.color, 0.7F));
      }
      Solid(object, b);
    }
    for (const CityBox& p : block.props) {
      mesh.Add(p.center, p.size, p.color, p.color);
      Solid(object, p);
    }
    // Decor gets no collider, so cars pass through tree crowns and over the painted lots without
    // touching them.
    for (const CityBox& d : block.decor)
      mesh.Add(d.center, d.size, d.color, d.color);
    Draw(object, mesh.Finish(name), painted);
  }
  BuildStreetLamps(root, city);
  return root;
}

}  // namespace content
