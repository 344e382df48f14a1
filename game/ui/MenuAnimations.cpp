/*
 * Changes panels in two steps: the current panel is told to disable, and the callback it's given
 * enables the next one, updates the panel references and adjusts the header. Until that callback
 * runs, currentPanel still names the outgoing panel.
 */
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
  // The first panel is activated directly instead of through Enable, so its opening animation
  // isn't played here.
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
  // The negative test must come first: cast to size_t, -1 would become a huge number, and the
  // message would still need the signed index.
  if (index < 0 || static_cast<std::size_t>(index) >= panels.size() || !panels[index]) {
    engine::Log::Error("MenuAnimations: no panel " + std::to_string(index));
    return;
  }
  const engine::Ref<AnimatedPanel> next = panels[index];
  AnimatedPanel* current = currentPanel.Get();
  // The panel's tween runs this; the switcher may have gone with its scene by then.
  const engine::Ref<MenuAnimations> self(this);
  // Captures references by value because this can run after TogglePanel has returned; both are
  // checked again before use.
  auto after = [self, next] {
    MenuAnimations* menu = self.Get();
    if (menu == nullptr || !next) return;
    next->Enable();
    // The order matters: going from A to B must save A as previous before B overwrites
    // currentPanel.
    menu->previousPanel = menu->currentPanel;
    menu->currentPanel = next;
    menu->FollowHeader(*next);
  };
  // With no panel to close there is no fade to wait for, so the switch happens at once.
  if (current == nullptr) {
    after();
    return;
  }
  current->Disable(after);
}

void MenuAnimations::GoBack() {
  AnimatedPanel* current = currentPanel.Get();
  if (!previousPanel || current == nullptr) return;
  const engine::Ref<MenuAnimations> self(this);
  current->Disable([self] {
    MenuAnimations* menu = self.Get();
    // previousPanel is read when the closing ends, not when back was pressed, so it's checked a
    // second time.
    if (menu == nullptr || !menu->previousPanel) return;
    AnimatedPanel& back = *menu->previousPanel;
    back.Enable();
    menu->currentPanel = menu->previousPanel;
    menu->FollowHeader(back);
  });
}

}  // namespace game
