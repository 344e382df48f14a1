/*
 * Reveals the touch pads once, on the first touch or a direct call to Show; the switch is one-way.
 */
#include "content/gameplay/TouchControls.h"

#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"

namespace content {

void TouchControls::Update() {
  if (!shown_ && engine::Input::touchCount() > 0) Show();
}

void TouchControls::Show() {
  // Set first, so Update stops polling for touches.
  shown_ = true;
  if (engine::GameObject* group = pads.Get()) group->SetActive(true);
  if (engine::GameObject* help = keyHint.Get()) help->SetActive(false);
  for (const Lift& lift : lifts) {
    if (engine::RectTransform* rect = lift.rect.Get()) rect->SetAnchors(lift.anchor, lift.anchor);
  }
}

}  // namespace content
