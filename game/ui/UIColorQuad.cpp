/*
 * Fills the graphic's mesh with one quad whose corner colours blend across its surface. Each
 * rebuild starts from an empty mesh, which stays empty when there is no rect transform.
 */
#include "game/ui/UIColorQuad.h"

#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMesh.h"
#include "engine/ui/UiRect.h"

namespace game {

void UIColorQuad::OnPopulateMesh(engine::UiMesh& mesh) {
  mesh.Clear();
  const engine::RectTransform* r = rectTransform();
  if (r == nullptr) return;
  const engine::UiRect area = r->rect();
  const float w = area.width * 0.5F;
  const float h = area.height * 0.5F;
  const engine::Color black = engine::Color::Black();
  mesh.AddVertex(engine::Vector3{-w, -h, 0.0F}, black, engine::Vector2{0.0F, 0.0F});
  mesh.AddVertex(engine::Vector3{-w, h, 0.0F}, engine::Color::White(), engine::Vector2{0.0F, 1.0F});
  mesh.AddVertex(engine::Vector3{w, h, 0.0F}, color(), engine::Vector2{1.0F, 1.0F});
  mesh.AddVertex(engine::Vector3{w, -h, 0.0F}, black, engine::Vector2{1.0F, 0.0F});
  // Both triangles share the diagonal from the black bottom left (0) to the tinted top right (2).
  mesh.AddTriangle(0, 1, 2);
  mesh.AddTriangle(2, 3, 0);
}

}  // namespace game
