#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/ui/UiRect.h"

namespace engine {

// Clips the UI below it to its rectangle: its children are drawn and hit only inside it (the
// rotating minimap, the scrolling lists). The clip is the screen-aligned bounds of the mask's
// rectangle, because the renderer scissors with it: exact for a mask that is not itself
// rotated or tilted (rotate the content, not the mask). Masks inside masks clip to the
// intersection. Graphics on the mask's own object are not clipped by it.
class RectMask : public Component {
 public:
  // The screen rectangle it clips to (pixels from the bottom left), nullopt on an object
  // without a RectTransform (such a mask clips nothing).
  std::optional<UiRect> ScreenRect() const;
};

}  // namespace engine
