/*
 * Rebuilds the panel as one quad of four vertices and two triangles. Each colour is first rounded
 * to a step that a vertex colour can hold, then given to two corners, and the blend between the
 * edges comes from interpolation across the triangles.
 */
#include "game/ui/GradientPanel.h"

#include <cmath>

#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMesh.h"

namespace game {

namespace {
// Vertex colours are 8 bits per channel.
float To8Bit(float channel) {
  const float clamped = channel < 0.0F ? 0.0F : (channel > 1.0F ? 1.0F : channel);
  // For example 0.5 becomes 127.5, rounds to 128 and comes back as about 0.502.
  return std::round(clamped * 255.0F) / 255.0F;
}
engine::Color To8Bit(engine::Color c) {
  return {To8Bit(c.r), To8Bit(c.g), To8Bit(c.b), To8Bit(c.a)};
}
}  // namespace

void GradientPanel::OnPopulateMesh(engine::UiMesh& mesh) {
  mesh.Clear();
  const engine::RectTransform* r = rectTransform();
  if (r == nullptr) return;
  const engine::UiRect area = r->rect();
  // These are the quad's half sizes: a width of 200 with a pivot of 0.5 gives corners at -100 and
  // 100.
  const float w = area.width * r->pivot().x;
  const float h = area.height * r->pivot().y;
  const engine::Color bottom = To8Bit(color());
  const engine::Color top = To8Bit(secondaryColor);
  mesh.AddVertex(engine::Vector3{-w, -h, 0.0F}, bottom, engine::Vector2::Zero());
  mesh.AddVertex(engine::Vector3{-w, h, 0.0F}, top, engine::Vector2::Zero());
  mesh.AddVertex(engine::Vector3{w, h, 0.0F}, top, engine::Vector2::Zero());
  mesh.AddVertex(engine::Vector3{w, -h, 0.0F}, bottom, engine::Vector2::Zero());
  // Both triangles share the diagonal from corner 0 to corner 2 and wind the same way; keep the
  // vertex order above in step with these indices.
  mesh.AddTriangle(0, 1, 2);
  mesh.AddTriangle(2, 3, 0);
}

}  // namespace game
