#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/UiMesh.h"
#include "engine/ui/UiRect.h"

namespace engine {

class Canvas;
class RectTransform;

// Something a canvas draws: a colour and a mesh over its RectTransform's rectangle. Custom
// graphics override OnPopulateMesh to build their own triangles.
class Graphic : public Component {
 public:
  Color& color() { return color_; }
  Color color() const { return color_; }
  // Whether the pointer can hit it; off lets the pointer through.
  bool& raycastTarget() { return raycastTarget_; }
  bool raycastTarget() const { return raycastTarget_; }

  // nullptr when the object has a plain Transform (such a graphic is never hit).
  RectTransform* rectTransform() const;
  // The root canvas it draws on, or nullptr.
  Canvas* canvas() const;
  // The colour with the alpha of the canvas groups above it.
  Color EffectiveColor() const;
  // True when the screen point falls inside the rectangle (clipping aside).
  virtual bool Raycast(Vector2 screenPoint) const;
  // The screen rectangle (pixels from the bottom left, the space the event system hit-tests)
  // this graphic is drawn and hit inside: the intersection of the enabled RectMasks on its
  // parents, nullopt when none clips it. The renderer scissors with it; an empty one means
  // nothing of the graphic shows.
  std::optional<UiRect> clipRect() const;
  // False when a mask clips the screen point away.
  bool InsideClip(Vector2 screenPoint) const;
  // The triangles to draw, in local space (pixels from the pivot).
  UiMesh BuildMesh();

 protected:
  // Default: one quad over the rectangle in the graphic's colour.
  virtual void OnPopulateMesh(UiMesh& mesh);
  // Adds the quad of a local rectangle with uvs 0..1 over it.
  void AddRectQuad(UiMesh& mesh, Vector2 min, Vector2 max, Vector2 uvMin = Vector2::Zero(),
                   Vector2 uvMax = Vector2::One()) const;

 private:
  Color color_ = Color::White();
  bool raycastTarget_ = true;
};

}  // namespace engine
