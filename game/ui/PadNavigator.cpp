/*
 * Steers a menu by pad in two steps: Update turns pad presses into focus moves or clicks, and
 * LateUpdate puts the frame round whatever holds the focus. Clickable is the shared gate for
 * moving, pressing and drawing, so a control that gets covered loses its frame and cannot be
 * pressed, although `focused_` may still refer to it. The next Move finds it missing from the
 * candidates and starts again from the middle of the screen.
 */
#include "game/ui/PadNavigator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Platform.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"

namespace game {

namespace {

// What A does: a button clicks, a toggle flips; other controls are not steered by the pad.
bool Press(engine::Selectable& control) {
  if (auto* button = dynamic_cast<engine::Button*>(&control)) {
    button->Click();
    return true;
  }
  if (auto* toggle = dynamic_cast<engine::Toggle*>(&control)) {
    toggle->SetIsOn(!toggle->isOn());
    return true;
  }
  return false;
}

// Halfway between two opposite corners, which is the middle wherever the pivot sits. Corners at
// (100, 40) and (300, 100) give (200, 70). Without a RectTransform the plain position has to do.
engine::Vector2 Centre(const engine::Selectable& button) {
  const auto* rect = dynamic_cast<const engine::RectTransform*>(&button.transform());
  if (rect == nullptr) {
    const engine::Vector3 p = button.transform().position();
    return {p.x, p.y};
  }
  const std::array<engine::Vector3, 4> c = rect->worldCorners();
  return {(c[0].x + c[2].x) * 0.5F, (c[0].y + c[2].y) * 0.5F};
}

}  // namespace

// Needs an EventSystem: without one nothing counts as clickable, and the pad finds no candidates.
// The state and type tests come first, so the ray is cast only for controls that pass them.
bool PadNavigator::Clickable(engine::Selectable& button) const {
  if (!button.isActiveAndEnabled() || !button.IsInteractable()) return false;
  if (dynamic_cast<engine::Button*>(&button) == nullptr &&
      dynamic_cast<engine::Toggle*>(&button) == nullptr) {
    return false;
  }
  auto* events = engine::Engine::Current().FindModule<engine::EventSystem>();
  if (events == nullptr) return false;
  engine::GameObject* hit = events->RaycastTop(Centre(button));
  // The ray may hit a child, such as a caption, so the test accepts hits below the control in the
  // hierarchy.
  return hit != nullptr && hit->transform().IsChildOf(button.transform());
}

std::vector<engine::Selectable*> PadNavigator::Candidates() const {
  std::vector<engine::Selectable*> out;
  for (engine::Selectable* button : engine::FindObjectsOfType<engine::Selectable>()) {
    if (Clickable(*button)) out.push_back(button);
  }
  return out;
}

// Takes the control unchecked, and null clears the focus; whether it can be clicked is tested when
// the focus is used.
void PadNavigator::Focus(engine::Selectable* control) {
  focused_ = control != nullptr ? engine::Ref<engine::Selectable>(*control)
                                : engine::Ref<engine::Selectable>();
}

void PadNavigator::Move(engine::Vector2 direction) {
  const std::vector<engine::Selectable*> candidates = Candidates();
  // Leaves the old focus alone, so it works again if its control becomes clickable later.
  if (candidates.empty()) return;
  engine::Selectable* current = focused_.Get();
  // Only the pointer is compared with the list, so a stale focus is not used to measure from.
  const bool currentValid = current != nullptr && std::find(candidates.begin(), candidates.end(),
                                                            current) != candidates.end();
  if (!currentValid) {
    // Start in the middle, where a new panel puts what it is about.
    const engine::Screen& screen = engine::Platform::screen();
    const engine::Vector2 middle{static_cast<float>(screen.width) * 0.5F,
                                 static_cast<float>(screen.height) * 0.5F};
    engine::Selectable* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (engine::Selectable* c : candidates) {
      const engine::Vector2 d = Centre(*c) - middle;
      // The squared distance is enough to rank by and saves a root.
      const float distance = d.x * d.x + d.y * d.y;
      if (distance < bestDistance) {
        bestDistance = distance;
        best = c;
      }
    }
    Focus(best);
    // Taking up a focus uses up the press: the direction plays no part until the next one.
    return;
  }
  const engine::Vector2 from = Centre(*current);
  engine::Selectable* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (engine::Selectable* b : candidates) {
    if (b == current) continue;
    const engine::Vector2 d = Centre(*b) - from;
    // Distance travelled in the wanted direction, which must have length 1 for the score to be in
    // screen units.
    const float along = d.x * direction.x + d.y * direction.y;
    // Also drops controls level with the current one. A zero direction makes `along` 0 for every
    // control, so such a call never moves a valid focus.
    if (along <= 1.0F) continue;  // not that way
    // The sideways offset. Moving right, a control at offset (200, 0) scores 200, while one at
    // (100, 80) scores 100 + 2 × 80 = 260, so the farther one straight ahead wins.
    const float across = std::fabs(d.x * direction.y - d.y * direction.x);
    // Straight ahead beats nearer but far off to the side.
    const float score = along + 2.0F * across;
    // On equal scores the earlier candidate stays.
    if (score < bestScore) {
      bestScore = score;
      best = b;
    }
  }
  if (best != nullptr) Focus(best);
}

bool PadNavigator::Steering() const {
  if (!gated) return true;
  const engine::GameObject* gate = activeWhen.Get();
  return gate != nullptr && gate->activeInHierarchy();
}

void PadNavigator::Update() {
  using engine::Input;
  using engine::PadButton;
  if (!Input::padConnected() || !Steering()) return;
  // Each direction is tested on its own, so two pressed in the same frame make two moves, the
  // second from where the first ended.
  if (Input::GetPadButtonDown(PadButton::kDpadUp)) Move({0.0F, 1.0F});
  if (Input::GetPadButtonDown(PadButton::kDpadDown)) Move({0.0F, -1.0F});
  if (Input::GetPadButtonDown(PadButton::kDpadLeft)) Move({-1.0F, 0.0F});
  if (Input::GetPadButtonDown(PadButton::kDpadRight)) Move({1.0F, 0.0F});
  if (Input::GetPadButtonDown(PadButton::kA)) {
    engine::Selectable* control = focused_.Get();
    // Checked again at the press, because a popup may have covered the control since it got the
    // focus.
    if (control != nullptr && Clickable(*control)) {
      Press(*control);
    } else {
      Move({0.0F, 0.0F});  // the focus was lost under a popup: take up a button first
    }
  }
  if (Input::GetPadButtonDown(PadButton::kB)) {
    // Candidate order decides between several matches, not the order of `backNames`. Stopping
    // after the first press keeps one B from going back twice.
    for (engine::Selectable* control : Candidates()) {
      const std::string& name = control->gameObject().name;
      if (std::find(backNames.begin(), backNames.end(), name) == backNames.end()) continue;
      if (Press(*control)) break;
    }
  }
}

bool PadNavigator::frameShown() const {
  const engine::RectTransform* frame = frame_.Get();
  return frame != nullptr && frame->gameObject().activeSelf();
}

void PadNavigator::LateUpdate() {
  PlaceFrame();
}

void PadNavigator::PlaceFrame() {
  engine::Selectable* button = focused_.Get();
  const bool show =
      button != nullptr && engine::Input::usingPad() && Steering() && Clickable(*button);
  if (!show) {
    // Hidden, not destroyed, so the same frame serves again when the focus returns.
    if (engine::RectTransform* frame = frame_.Get()) frame->gameObject().SetActive(false);
    return;
  }
  // Both sides need a RectTransform: this object's to convert into canvas coordinates, the
  // control's for its corners.
  auto* canvasRect = dynamic_cast<engine::RectTransform*>(&transform());
  auto* target = dynamic_cast<engine::RectTransform*>(&button->transform());
  if (canvasRect == nullptr || target == nullptr) return;
  if (frame_.Get() == nullptr) {
    engine::RectTransform& frame =
        engine::RectTransform::CreateChild("PadFocus", *canvasRect, {0.0F, 0.0F}, {0.0F, 0.0F});
    // Four bars, so the button stays readable inside; none of them takes a click.
    const std::array<std::pair<engine::Vector2, engine::Vector2>, 4> sides{{
        {{0.0F, 0.0F}, {1.0F, 0.0F}},  // bottom
        {{0.0F, 1.0F}, {1.0F, 1.0F}},  // top
        {{0.0F, 0.0F}, {0.0F, 1.0F}},  // left
        {{1.0F, 0.0F}, {1.0F, 1.0F}},  // right
    }};
    // Each bar is anchored along one side and so stretches with the frame. The extra length of two
    // thicknesses, 16 at the default 8, carries it past the corners so that no gap shows there.
    for (const auto& [min, max] : sides) {
      engine::RectTransform& bar =
          engine::RectTransform::CreateChild("Bar", frame, {0.0F, 0.0F}, {0.0F, 0.0F});
      bar.SetAnchors(min, max);
      const bool horizontal = min.y == max.y;
      bar.SetSizeDelta(horizontal ? engine::Vector2{frameThickness * 2.0F, frameThickness}
                                  : engine::Vector2{frameThickness, frameThickness * 2.0F});
      auto& image = bar.gameObject().AddComponent<engine::Image>();
      image.color() = frameColor;
      image.raycastTarget() = false;
    }
    frame_ = engine::Ref<engine::RectTransform>(frame);
  }
  engine::RectTransform& frame = *frame_.Get();
  frame.gameObject().SetActive(true);
  // Repeated at each placement, or siblings added later would be drawn over the frame.
  frame.transform().SetAsLastSibling();
  const std::array<engine::Vector3, 4> c = target->worldCorners();
  // Converting to the canvas's own units lets the padding below hold at any canvas scale.
  const std::optional<engine::Vector2> low = canvasRect->ScreenPointToLocal({c[0].x, c[0].y});
  const std::optional<engine::Vector2> high = canvasRect->ScreenPointToLocal({c[2].x, c[2].y});
  if (!low || !high) return;
  // Local points are measured from the canvas's pivot, so anchoring there lets the local centre
  // serve directly as the anchored position.
  frame.SetAnchors(canvasRect->pivot(), canvasRect->pivot());
  frame.SetPivot({0.5F, 0.5F});
  frame.SetAnchoredPosition((*low + *high) * 0.5F);
  // A control 200 canvas units wide gets a frame of 200 + 2 × 10 = 220 at the default padding.
  frame.SetSizeDelta({std::fabs(high->x - low->x) + 2.0F * framePadding,
                      std::fabs(high->y - low->y) + 2.0F * framePadding});
}

}  // namespace game
