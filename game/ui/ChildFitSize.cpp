#include "game/ui/ChildFitSize.h"

#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/core/Transform.h"

namespace game {

namespace {
// The lower limit is checked first: a minimum above the upper limit wins for a smaller value.
float Limit(float value, float lower, float upper) {
  if (value < lower) return lower;
  if (value > upper) return upper;
  return value;
}
}  // namespace

void ChildFitSize::Update() {
  Fit();
}

void ChildFitSize::Fit() {
  if (!rect)
    rect = engine::Ref<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(&transform()));
  if (!child && transform().childCount() > 0) {
    child = engine::Ref<engine::RectTransform>(
        dynamic_cast<engine::RectTransform*>(&transform().GetChild(0)));
  }
  if (!fitWidth && !fitHeight) return;
  engine::RectTransform* own = rect.Get();
  if (own == nullptr) return;
  engine::RectTransform* inner = child.Get();
  // Without a child there is nothing to fit to.
  if (inner == nullptr) return;
  const engine::RectTransform& widthSource = fitWidth ? *inner : *own;
  const engine::RectTransform& heightSource = fitHeight ? *inner : *own;
  sizes_ = {widthSource.sizeDelta().x, heightSource.sizeDelta().y};
  const engine::Screen& screen = engine::Platform::screen();
  sizes_.x = Limit(sizes_.x, min.x, static_cast<float>(screen.width));
  sizes_.y = Limit(sizes_.y, min.y, static_cast<float>(screen.height));
  own->SetSizeDelta(sizes_);
}

}  // namespace game
