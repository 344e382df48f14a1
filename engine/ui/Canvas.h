#pragma once

#include "engine/core/Component.h"
#include "engine/core/math/Vector2.h"

namespace engine {

class RectTransform;

// A screen overlay that holds UI. A root canvas covers the screen; its contents are laid out
// in reference-resolution pixels and scaled to the real screen. Canvases draw in sort order
// (higher on top); inside one, later siblings draw over earlier ones. A canvas inside another
// is part of that one's drawing.
class Canvas : public Component {
 public:
  int& sortOrder() { return sortOrder_; }
  int sortOrder() const { return sortOrder_; }
  Vector2& referenceResolution() { return referenceResolution_; }  // pixels
  // 0 scales by the width ratio, 1 by the height ratio, between blends the two.
  float& matchWidthOrHeight() { return matchWidthOrHeight_; }

  // Screen pixels per reference pixel, as last applied.
  float scaleFactor() const { return scaleFactor_; }
  bool isRootCanvas() const;
  RectTransform* rectTransform() const;
  // Fits a root canvas to the screen (Platform::screen()); the event system calls it each frame.
  void Refresh();

  static float ScaleFor(Vector2 screen, Vector2 reference, float matchWidthOrHeight);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  int sortOrder_ = 0;
  Vector2 referenceResolution_{1920.0F, 1080.0F};
  float matchWidthOrHeight_ = 0.0F;
  float scaleFactor_ = 1.0F;
};

}  // namespace engine
