#pragma once

#include <optional>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

enum class ImageType {
  kSimple,  // the sprite stretched over the rectangle
  kSliced,  // nine pieces: corners kept at their size, edges and centre stretched
  kTiled,   // the sprite repeated at its size (uvs run past 1; the renderer wraps them)
  kFilled,  // part of the sprite, by fillMethod and fillAmount
};

enum class FillMethod { kHorizontal, kVertical, kRadial360 };

// A sprite (or a flat colour without one) over the rectangle. Filled images show only
// `fillAmount` of it: from the left (origin 0) or right (1); from the bottom (0) or top (1);
// or round the centre starting at the bottom (0), right (1), top (2) or left (3).
class Image : public Graphic {
 public:
  std::optional<Sprite>& sprite() { return sprite_; }
  const std::optional<Sprite>& sprite() const { return sprite_; }
  ImageType& type() { return type_; }
  FillMethod& fillMethod() { return fillMethod_; }
  int& fillOrigin() { return fillOrigin_; }
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);  // clamped to 0..1
  bool& fillClockwise() { return fillClockwise_; }
  // Shrinks the drawn quad to the sprite's aspect ratio, centred in the rectangle.
  bool& preserveAspect() { return preserveAspect_; }
  // Whether a sliced image draws its centre piece.
  bool& fillCenter() { return fillCenter_; }

 protected:
  void OnPopulateMesh(UiMesh& mesh) override;

 private:
  void AddRadialFill(UiMesh& mesh, Vector2 min, Vector2 max) const;
  void AddSliced(UiMesh& mesh, Vector2 min, Vector2 max) const;

  std::optional<Sprite> sprite_;
  ImageType type_ = ImageType::kSimple;
  FillMethod fillMethod_ = FillMethod::kRadial360;
  int fillOrigin_ = 0;
  float fillAmount_ = 1.0F;  // 0..1
  bool fillClockwise_ = true;
  bool preserveAspect_ = false;
  bool fillCenter_ = true;
};

}  // namespace engine
