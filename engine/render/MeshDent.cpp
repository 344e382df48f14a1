/*
 * Pushes a mesh's vertices in round a knock and darkens their colours. Falloff and creases come
 * from the undented positions, while the push adds to the displacement earlier dents left, so
 * knocks build up to the limit. Normals and the edit count follow once a vertex was reached.
 */
#include "engine/render/MeshDent.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/math/Color.h"
#include "engine/core/math/MathUtil.h"
#include "engine/render/Mesh.h"

namespace engine {

namespace {

constexpr float kCreases = 2.5F;   // creases across the dent's radius
constexpr float kMinShade = 0.2F;  // the darkest a scuff leaves a colour

// −1..1, a smooth pattern of crossing creases over the dent's face: neighbouring vertices
// buckle alike, so the panel folds instead of bristling.
float Buckle(Vector3 offset, Vector3 push, float radius) {
  // Two directions across the push.
  const Vector3 helper = std::fabs(push.y) < 0.9F ? Vector3::Up() : Vector3::Right();
  // A helper nearly parallel to the push would give a cross product near zero, with no direction
  // to normalize, hence the switch of axis above.
  const Vector3 u = Vector3::Cross(push, helper).normalized();
  const Vector3 v = Vector3::Cross(push, u);
  // Radians per metre: a radius of 0.5 gives about 31.4, one wave every 0.2 m.
  const float k = 2.0F * kPi * kCreases / radius;
  const float a = Vector3::Dot(offset, u) * k;
  const float b = Vector3::Dot(offset, v) * k;
  return 0.5F * (std::sin(a + 0.6F * b) + std::sin(0.8F * b - 0.5F * a + 1.3F));
}

}  // namespace

void DentMesh(Mesh& mesh, std::span<const Vector3> pristine, const Dent& dent,
              float maxDisplacement) {
  std::vector<Vector3>& vertices = mesh.vertices();
  if (pristine.size() != vertices.size()) {
    throw std::invalid_argument("A dent needs the undented position of every vertex");
  }
  const float radius = dent.radius;
  const float depth = std::min(dent.depth, maxDisplacement);
  const float length = dent.direction.magnitude();
  // The negated comparisons turn away a NaN radius, depth or length as well as zero and negative
  // ones.
  if (!(radius > 0.0F) || !(depth > 0.0F) || !(length > 0.0F) || !std::isfinite(length)) return;
  const Vector3 push = dent.direction / length;
  const float crumple = std::clamp(dent.crumple, 0.0F, 1.0F);
  const float scuff = std::isfinite(dent.scuff) ? std::clamp(dent.scuff, 0.0F, 1.0F) : 0.0F;
  std::vector<Color>& colors = mesh.colors();
  if (scuff > 0.0F && colors.size() != vertices.size())
    colors.assign(vertices.size(), Color::White());
  bool moved = false;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const float d = Vector3::Distance(pristine[i], dent.point);
    if (d >= radius) continue;
    const float x = d / radius;
    // Halfway to the rim x is 0.5 and the falloff 0.75 × 0.75 = 0.5625, so a 0.1 m dent pushes
    // about 0.056 m there.
    const float falloff = (1.0F - x * x) * (1.0F - x * x);  // smooth to zero at the rim
    const float buckle =
        crumple > 0.0F ? crumple * Buckle(pristine[i] - dent.point, push, radius) : 0.0F;
    const Vector3 offset = vertices[i] - pristine[i] + push * (depth * falloff * (1.0F + buckle));
    // The limit applies to the total offset, not to this push, so repeated knocks cannot creep
    // past it.
    vertices[i] = pristine[i] + Vector3::ClampMagnitude(offset, maxDisplacement);
    if (scuff > 0.0F) {
      const float shade = std::max(1.0F - scuff * falloff, kMinShade);
      Color& c = colors[i];
      c = Color{std::min(c.r, shade), std::min(c.g, shade), std::min(c.b, shade), c.a};
    }
    moved = true;
  }
  if (!moved) return;
  if (!mesh.normals().empty()) mesh.RecalculateNormals();
  mesh.MarkEdited();
}

}  // namespace engine
