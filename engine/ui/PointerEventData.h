#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector2.h"

namespace engine {

// One pointer (the mouse or a finger) as the event system hands it to handlers.
struct PointerEventData {
  int pointerId = -1;                     // -1 the mouse, otherwise the finger id
  Vector2 position;                       // screen pixels from the bottom left
  Vector2 delta;                          // pixels moved since the last frame
  Vector2 pressPosition;                  // where the current press began
  Vector2 scrollDelta;                    // wheel steps this frame (y up), for OnScroll
  int button = 0;                         // mouse button (0 left); 0 for fingers
  bool dragging = false;                  // a drag has begun and not ended
  bool eligibleForClick = false;          // a release now would click
  Ref<GameObject> pointerCurrentRaycast;  // top-most raycast target under the pointer
  Ref<GameObject> pointerEnter;           // the object the pointer last entered
  Ref<GameObject> pointerPress;           // the object that took the press
  Ref<GameObject> pointerDrag;            // the object being dragged
};

}  // namespace engine
