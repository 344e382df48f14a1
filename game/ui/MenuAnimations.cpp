#include "game/ui/MenuAnimations.h"

#include <cstddef>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace game {

void MenuAnimations::OnEnable() {
  for (const engine::Ref<AnimatedPanel>& panel : panels) {
    if (AnimatedPanel* p = panel.Get()) p->gameObject().SetActive(false);
  }
  if (panels.empty() || !panels[0]) return;
  panels[0]->gameObject().SetActive(true);
  currentPanel = panels[0];
}

void MenuAnimations::FollowHeader(AnimatedPanel& panel) {
  AnimatedPanel* top = header.Get();
  if (top == nullptr) return;
  if (panel.keepHeader) {
    top->Enable();
  } else {
    top->Disable({});
  }
}

void MenuAnimations::TogglePanel(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= panels.size() || !panels[index]) {
    engine::Log::Error("MenuAnimations: no panel " + std::to_string(index));
    return;
  }
  const engine::Ref<AnimatedPanel> next = panels[index];
  AnimatedPanel* current = currentPanel.Get();
  auto after = [this, next] {
    next->Enable();
    previousPanel = currentPanel;
    currentPanel = next;
    FollowHeader(*next);
  };
  if (current == nullptr) {
    after();
    return;
  }
  current->Disable(after);
}

void MenuAnimations::GoBack() {
  AnimatedPanel* current = currentPanel.Get();
  if (!previousPanel || current == nullptr) return;
  current->Disable([this] {
    AnimatedPanel& back = *previousPanel;
    back.Enable();
    currentPanel = previousPanel;
    FollowHeader(back);
  });
}

}  // namespace game
