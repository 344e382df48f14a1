/*
 * Steps through the tutorial pages by tap. Start finds the last page index and copies the anchors'
 * positions into the pages; Update then writes the current page's text and places the arrow each
 * frame. A tap only changes step, and the next Update shows the result. The score panel is made
 * visible at start and hidden again on closing.
 */
#include "game/gameplay/TutorialController.h"

#include <cstddef>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Vector3.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/gameplay/ScoreUI.h"
#include "game/gameplay/TutorialScriptable.h"

namespace game {

namespace {

bool IsZero(engine::Vector2 v) {
  // Compares the square, so a hint within 0.00001 of the origin counts as unset.
  return v.sqrMagnitude() < 1e-10F;
}

}  // namespace

void TutorialController::SetScoreAlpha(float alpha) const {
  if (ScoreUI* panel = score.Get()) {
    if (engine::CanvasGroup* group = panel->scoreGroup.Get()) group->alpha() = alpha;
  }
}

void TutorialController::Start() {
  SetScoreAlpha(1.0F);
  const std::size_t count = tutorial ? tutorial->tutorialItems.size() : 0;
  // No pages gives −1, which stops Update before it indexes the list and makes the first tap close
  // the tutorial.
  maxSteps = static_cast<int>(count) - 1;
  if (!tutorial) return;
  // On an overlay canvas world units are screen pixels.
  for (std::size_t j = 0; j < tutorialPoses.size(); ++j) {
    const engine::RectTransform* anchor = tutorialPoses[j].Get();
    if (anchor == nullptr) continue;
    // Writing past the last page would run off the list, so surplus anchors are only logged. Pages
    // without an anchor keep their own hint position.
    if (j >= count) {
      engine::Log::Warning("Tutorial anchor " + std::to_string(j) + " has no page; " +
                           std::to_string(count) + " pages");
      continue;
    }
    const engine::Vector3 p = anchor->position();
    tutorial->tutorialItems[j].hintPosition = engine::Vector2{p.x, p.y};
  }
}

void TutorialController::Update() {
  if (!tutorial || maxSteps < 0) return;
  // step is public and may hold any number; the clamp keeps the index below within the list.
  step = engine::Clamp(step, 0, maxSteps);
  const TutorialItem& item = tutorial->tutorialItems[static_cast<std::size_t>(step)];
  if (engine::Text* label = description.Get()) label->text() = item.description;
  // The arrow is left where it was, not hidden.
  if (IsZero(item.hintPosition)) return;
  if (engine::RectTransform* arrow = tutorialArrow.Get()) {
    arrow->SetPosition({item.hintPosition.x, item.hintPosition.y, 0.0F});
  }
}

void TutorialController::PopDialog() {
  engine::CanvasGroup* dialog = DialogPanel.Get();
  if (dialog == nullptr) return;
  // Reset to half size and transparent, so each tap replays the pop from its beginning.
  dialog->transform().SetLocalScale(engine::Vector3::One() * 0.5F);
  dialog->alpha() = 0.0F;
  engine::Tweens::Scale(*this, dialog->transform(), engine::Vector3::One(), kPopSeconds);
  engine::Tweens::Fade(*this, *dialog, 1.0F, kPopSeconds);
}

void TutorialController::OnPointerDown(const engine::PointerEventData& /*eventData*/) {
  PopDialog();
  // With four pages maxSteps is 3: three taps lead to the last page and the fourth closes the
  // tutorial.
  if (step >= maxSteps) {
    gameObject().SetActive(false);
    if (engine::GameObject* shown = intro.Get()) shown->SetActive(false);
    SetScoreAlpha(0.0F);
    return;
  }
  step = engine::Clamp(step + 1, 0, maxSteps);
}

}  // namespace game
