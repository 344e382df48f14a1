#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {
class CanvasGroup;
class GameObject;
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class ScoreUI;
struct TutorialScriptable;

// A tap-to-continue tutorial over the drive: each tap pops the dialog and moves to the next
// page; the tap on the last page closes it. A page with a hint points the arrow there.
class TutorialController : public engine::Component, public engine::PointerDownHandler {
 public:
  int step = 0;                                  // the page shown
  int maxSteps = 0;                              // index of the last page, worked out at start
  engine::Ref<engine::CanvasGroup> DialogPanel;  // the dialog box
  engine::Ref<engine::Text> description;         // the dialog text
  engine::Ref<ScoreUI> score;                    // its panel shows during the tutorial
  std::shared_ptr<TutorialScriptable> tutorial;  // the pages; anchors rewrite it in memory
  engine::Ref<engine::RectTransform> tutorialArrow;
  std::vector<engine::Ref<engine::RectTransform>> tutorialPoses;  // anchors of pages 0, 1, …
  engine::Ref<engine::GameObject> intro;                          // hidden with the tutorial

  static constexpr float kPopSeconds = 0.5F;

  void OnPointerDown(const engine::PointerEventData& eventData) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  void SetScoreAlpha(float alpha) const;
  void PopDialog();
};

}  // namespace game
