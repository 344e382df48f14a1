/*
 * Builds the cube, cylinder and plane meshes in code. Each builder fills parallel lists of
 * positions, normals and uvs, with one entry per vertex in each, and a triangle list that indexes
 * into them. The cube and the plane add their faces through AddQuad, while the cylinder writes its
 * side and caps itself. Finish then moves the lists into a new mesh, so a caller that wants one
 * mesh for many objects has to keep the returned pointer and reuse it.
 */
#include "content/meshes/Primitives.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/render/Mesh.h"

namespace content {

namespace {

// In every row of kFaces u cross v equals the normal. That makes the corner order used by CubeMesh
// counter-clockwise from outside; swapping u and v would turn the face inside out.
struct Face {
  engine::Vector3 normal;
  engine::Vector3 u;  // along the face's uv x
  engine::Vector3 v;  // along the face's uv y
};

// Adds a quad with its corners counter-clockwise seen from the front.
void AddQuad(std::vector<engine::Vector3>& positions, std::vector<engine::Vector3>& normals,
             std::vector<engine::Vector2>& uvs, std::vector<int>& triangles,
             const std::array<engine::Vector3, 4>& corners, engine::Vector3 normal,
             engine::Vector2 uvScale = engine::Vector2::One()) {
  // Taken before the corners are pushed, so the indices point at this quad's own vertices. A
  // second quad has base 4 and adds triangles 4, 5, 6 and 4, 6, 7.
  const int base = static_cast<int>(positions.size());
  const std::array<engine::Vector2, 4> cornerUvs{
      engine::Vector2{0.0F, 0.0F}, {uvScale.x, 0.0F}, {uvScale.x, uvScale.y}, {0.0F, uvScale.y}};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    positions.push_back(corners[i]);
    normals.push_back(normal);
    uvs.push_back(cornerUvs[i]);
  }
  triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

std::shared_ptr<engine::Mesh> Finish(const char* name, std::vector<engine::Vector3> positions,
                                     std::vector<engine::Vector3> normals,
                                     std::vector<engine::Vector2> uvs, std::vector<int> triangles) {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = name;
  mesh->vertices() = std::move(positions);
  mesh->normals() = std::move(normals);
  mesh->uv() = std::move(uvs);
  mesh->SetTriangles(std::move(triangles));
  return mesh;
}

}  // namespace

// The cube has 24 vertices rather than 8: a corner belongs to three faces, and flat shading needs
// a separate normal for each.
std::shared_ptr<engine::Mesh> CubeMesh() {
  using engine::Vector3;
  static const std::array<Face, 6> kFaces{{
      {Vector3::Right(), Vector3::Back(), Vector3::Up()},
      {Vector3::Left(), Vector3::Forward(), Vector3::Up()},
      {Vector3::Up(), Vector3::Right(), Vector3::Back()},
      {Vector3::Down(), Vector3::Right(), Vector3::Forward()},
      {Vector3::Forward(), Vector3::Right(), Vector3::Up()},
      {Vector3::Back(), Vector3::Left(), Vector3::Up()},
  }};
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<engine::Vector2> uvs;
  std::vector<int> triangles;
  for (const Face& f : kFaces) {
    // Half the normal reaches the middle of the face. For the top face the centre is (0, 0.5, 0),
    // and the first corner, centre - u - v, is (-0.5, 0.5, 0.5).
    const Vector3 centre = f.normal * 0.5F;
    const Vector3 u = f.u * 0.5F;
    const Vector3 v = f.v * 0.5F;
    AddQuad(positions, normals, uvs, triangles,
            {centre - u - v, centre + u - v, centre + u + v, centre - u + v}, f.normal);
  }
  return Finish("Cube", std::move(positions), std::move(normals), std::move(uvs),
                std::move(triangles));
}

std::shared_ptr<engine::Mesh> CylinderMesh(int segments) {
  using engine::Vector3;
  // Fewer than three segments enclose no volume, and zero would divide by zero in the step below.
  segments = segments < 3 ? 3 : segments;
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<engine::Vector2> uvs;
  std::vector<int> triangles;
  const float step = 2.0F * std::numbers::pi_v<float> / static_cast<float>(segments);
  // Side: two vertices per seam so each keeps its own smooth normal and uv.
  for (int i = 0; i <= segments; ++i) {
    // The loop includes i == segments, so the last pair repeats the first pair's place with u = 1
    // instead of 0. Without it the last strip would run the texture backwards to 0.
    const float a = step * static_cast<float>(i);
    const Vector3 n{std::cos(a), 0.0F, std::sin(a)};
    const float u = static_cast<float>(i) / static_cast<float>(segments);
    positions.push_back(n * 0.5F + Vector3{0.0F, -0.5F, 0.0F});
    positions.push_back(n * 0.5F + Vector3{0.0F, 0.5F, 0.0F});
    normals.insert(normals.end(), {n, n});
    uvs.insert(uvs.end(), {engine::Vector2{u, 0.0F}, engine::Vector2{u, 1.0F}});
  }
  for (int i = 0; i < segments; ++i) {
    // Pair i starts at vertex 2i, with the bottom even and the top odd. Strip 1 uses 2, 3, 5 and
    // 2, 5, 4.
    const int b = i * 2;
    triangles.insert(triangles.end(), {b, b + 1, b + 3, b, b + 3, b + 2});
  }
  // Caps: a centre vertex and a ring each.
  for (const float y : {0.5F, -0.5F}) {
    const Vector3 n = y > 0.0F ? Vector3::Up() : Vector3::Down();
    const int centre = static_cast<int>(positions.size());
    positions.push_back({0.0F, y, 0.0F});
    normals.push_back(n);
    uvs.push_back({0.5F, 0.5F});
    for (int i = 0; i < segments; ++i) {
      const float a = step * static_cast<float>(i);
      positions.push_back({0.5F * std::cos(a), y, 0.5F * std::sin(a)});
      normals.push_back(n);
      uvs.push_back({0.5F + 0.5F * std::cos(a), 0.5F + 0.5F * std::sin(a)});
    }
    for (int i = 0; i < segments; ++i) {
      const int a = centre + 1 + i;
      // The ring has no doubled seam, so the modulo joins the last vertex to the first: with 16
      // segments, i = 15 gives centre + 1.
      const int b = centre + 1 + (i + 1) % segments;
      // Counter-clockwise seen from outside: the top goes one way round, the bottom the other.
      if (y > 0.0F) {
        triangles.insert(triangles.end(), {centre, b, a});
      } else {
        triangles.insert(triangles.end(), {centre, a, b});
      }
    }
  }
  return Finish("Cylinder", std::move(positions), std::move(normals), std::move(uvs),
                std::move(triangles));
}

std::shared_ptr<engine::Mesh> PlaneMesh(float size, float tiles) {
  using engine::Vector3;
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<engine::Vector2> uvs;
  std::vector<int> triangles;
  const float h = size * 0.5F;
  // The uvs run up to `tiles`, so a size of 80 with 8 tiles repeats the picture every 10 m.
  AddQuad(positions, normals, uvs, triangles,
          {Vector3{-h, 0.0F, h}, Vector3{h, 0.0F, h}, Vector3{h, 0.0F, -h}, Vector3{-h, 0.0F, -h}},
          Vector3::Up(), engine::Vector2{tiles, tiles});
  return Finish("Plane", std::move(positions), std::move(normals), std::move(uvs),
                std::move(triangles));
}

}  // namespace content
