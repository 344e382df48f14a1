/*
 * Supplies what drawing and hit testing need from a graphic: its root canvas, tint, clip rectangle
 * and mesh. Each is worked out from the transform chain on every call and nothing is cached, so
 * moving the object to a new parent needs no notice. BuildMesh collects the triangles through
 * OnPopulateMesh, which subclasses replace.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const {
  return dynamic_cast<RectTransform*>(&transform());
}

Canvas* Graphic::canvas() const {
  Canvas* found = nullptr;
  for (const Transform* t = &transform(); t != nullptr; t = t->parent()) {
    // Keeps overwriting, so a nested canvas gives way to the outermost one.
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) found = c;
  }
  return found;
}

Color Graphic::EffectiveColor() const {
  Color c = color_;
  c.a *= CanvasGroup::AlphaAt(gameObject());
  return c;
}

bool Graphic::Raycast(Vector2 screenPoint) const {
  const RectTransform* rt = rectTransform();
  return rt != nullptr && rt->ContainsScreenPoint(screenPoint);
}

std::optional<UiRect> Graphic::clipRect() const {
  std::optional<UiRect> clip;
  // Starts at the parent, so a mask on the graphic's own object does not clip it.
  for (const Transform* t = transform().parent(); t != nullptr; t = t->parent()) {
    // One mask an object is all that makes sense; finding the first keeps ray casts from
    // allocating.
    const RectMask* mask = t->gameObject().GetComponent<RectMask>();
    if (mask == nullptr || !mask->IsEnabled()) continue;
    const std::optional<UiRect> rect = mask->ScreenRect();
    if (!rect) continue;
    clip = clip ? UiRect::Intersection(*clip, *rect) : *rect;
  }
  return clip;
}

bool Graphic::InsideClip(Vector2 screenPoint) const {
  const std::optional<UiRect> clip = clipRect();
  // No mask at all means inside; masks that do not overlap leave an empty rectangle, which rejects
  // every point.
  return !clip || (!clip->IsEmpty() && clip->Contains(screenPoint));
}

UiMesh Graphic::BuildMesh() {
  UiMesh mesh;
  OnPopulateMesh(mesh);
  return mesh;
}

void Graphic::OnPopulateMesh(UiMesh& mesh) {
  const RectTransform* rt = rectTransform();
  if (rt == nullptr) return;
  const UiRect r = rt->rect();
  AddRectQuad(mesh, r.min(), r.max());
}

void Graphic::AddRectQuad(UiMesh& mesh, Vector2 min, Vector2 max, Vector2 uvMin,
                          Vector2 uvMax) const {
  // Vertices carry the plain colour; the canvas groups' alpha is found only in EffectiveColor.
  mesh.AddQuad({{min.x, min.y, 0.0F}, color_, {uvMin.x, uvMin.y}},
               {{min.x, max.y, 0.0F}, color_, {uvMin.x, uvMax.y}},
               {{max.x, max.y, 0.0F}, color_, {uvMax.x, uvMax.y}},
               {{max.x, min.y, 0.0F}, color_, {uvMax.x, uvMin.y}});
}

}  // namespace engine
