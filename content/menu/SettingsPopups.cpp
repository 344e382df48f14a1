/*
 * Builds two popups over the menu canvas and wires their buttons to the panel components that do
 * the work. For each popup a hidden root with a content box is made first, then the panel
 * component is put on the box, and then the widgets are created and their texts handed to the
 * panel's fields. The listeners capture refs and plain values, because they run after the builders
 * have returned. The opener passed in shows the popup, and its Close button dismisses it.
 */
#include "content/menu/SettingsPopups.h"

#include <cstddef>
#include <string>

#include "content/menu/MenuWidgets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/KeyBindings.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/CustomButton.h"
#include "game/ui/KeyBindingsPanel.h"
#include "game/ui/PopupAnimations.h"
#include "game/ui/SettingsPanel.h"

namespace content::menu {

namespace {

using engine::Vector2;

// Finds the text through the child named "Label", so the lookup depends on that name. A button
// without such a child gives an empty ref instead of failing here.
engine::Ref<engine::Text> Caption(game::CustomButton& button) {
  engine::Transform* label = button.transform().Find("Label");
  if (label == nullptr) return {};
  return engine::Ref<engine::Text>(label->gameObject().GetComponent<engine::Text>());
}

// The returned ref drives showing and dismissing, while `box` is an out parameter: it receives the
// rect that title, rows and buttons must be parented to.
engine::Ref<game::PopupAnimations> Popup(engine::Transform& canvas, const std::string& name,
                                         Vector2 size, engine::RectTransform*& box) {
  engine::RectTransform& popupRect = Stretch(name, canvas);
  // Switched off before the popup component and the layers are added, so the popup does not appear
  // while the menu is being built.
  popupRect.gameObject().SetActive(false);
  auto& popup = popupRect.gameObject().AddComponent<game::PopupAnimations>();
  box = &PopupLayers(popupRect.gameObject(), popup, size);
  return engine::Ref<game::PopupAnimations>(popup);
}

void BuildSoundAndWindow(engine::Transform& canvas, game::CustomButton& opener) {
  engine::RectTransform* box = nullptr;
  const engine::Ref<game::PopupAnimations> popup =
      Popup(canvas, "SettingsPopup", {1300.0F, 900.0F}, box);
  auto& panel = box->gameObject().AddComponent<game::SettingsPanel>();
  const engine::Ref<game::SettingsPanel> panelRef(panel);
  Label("Title", *box, {0.0F, 375.0F}, {1100.0F, 90.0F}, 56, "Som e tela");

  using Volume = game::GameSettings::Volume;
  // `label` is a pointer to member: it names the panel field that receives the row's text, which
  // lets one loop fill three different fields.
  struct Row {
    const char* name;
    Volume volume;
    engine::Ref<engine::Text> game::SettingsPanel::*label;
  };
  const Row rows[] = {{"Master", Volume::kMaster, &game::SettingsPanel::masterLabel},
                      {"Music", Volume::kMusic, &game::SettingsPanel::musicLabel},
                      {"Effects", Volume::kEffects, &game::SettingsPanel::effectsLabel}};
  // Rows land at y 250, 145 and 40. The step of 105 leaves 15 between rows 90 high; a fourth row
  // would fall at -65, on top of the "Tela" heading at -45.
  float y = 250.0F;
  for (const Row& row : rows) {
    const std::string name = row.name;
    panel.*row.label =
        engine::Ref<engine::Text>(Label(name + "Volume", *box, {0.0F, y}, {640.0F, 90.0F}, 42, ""));
    game::CustomButton& down =
        MenuButton(name + "Down", *box, {-420.0F, y}, {110.0F, 90.0F}, "−", kSecondaryButton, 56);
    game::CustomButton& up =
        MenuButton(name + "Up", *box, {420.0F, y}, {110.0F, 90.0F}, "+", kSecondaryButton, 56);
    // Copied out of the row because `rows` is a local array that is gone by the time a button is
    // pressed.
    const Volume volume = row.volume;
    down.onClick().AddListener(panel, [panelRef, volume] { panelRef->StepVolume(volume, -1); });
    up.onClick().AddListener(panel, [panelRef, volume] { panelRef->StepVolume(volume, 1); });
    y -= 105.0F;
  }

  Label("DisplayTitle", *box, {0.0F, -45.0F}, {1100.0F, 60.0F}, 36, "Tela").color() = kCoinColor;
  struct Choice {
    const char* name;
    Vector2 position;
    engine::Ref<engine::Text> game::SettingsPanel::*label;
    void (game::SettingsPanel::*next)();
  };
  // Two columns at x -310 and 310: with buttons 580 wide, 40 remains between them. Each entry
  // pairs the field that shows a setting with the method that moves it on, so the two must belong
  // to the same setting.
  const Choice choices[] = {
      {"WindowMode",
       {-310.0F, -130.0F},
       &game::SettingsPanel::windowModeLabel,
       &game::SettingsPanel::CycleWindowMode},
      {"Resolution",
       {310.0F, -130.0F},
       &game::SettingsPanel::resolutionLabel,
       &game::SettingsPanel::CycleResolution},
      {"Vsync",
       {-310.0F, -240.0F},
       &game::SettingsPanel::vsyncLabel,
       &game::SettingsPanel::ToggleVsync},
      {"FrameCap",
       {310.0F, -240.0F},
       &game::SettingsPanel::frameCapLabel,
       &game::SettingsPanel::CycleFrameCap},
  };
  for (const Choice& choice : choices) {
    game::CustomButton& button =
        MenuButton(choice.name, *box, choice.position, {580.0F, 90.0F}, "", kButtonColor, 36);
    // The button is made with an empty text, and its caption is handed to the panel so that the
    // current value can be written on the button itself.
    panel.*choice.label = Caption(button);
    const auto next = choice.next;
    // `next` is a pointer to member function, so the ref is dereferenced first and the call needs
    // the outer parentheses.
    button.onClick().AddListener(panel, [panelRef, next] { ((*panelRef).*next)(); });
  }

  game::CustomButton& close =
      MenuButton("Close", *box, {0.0F, -365.0F}, {400.0F, 100.0F}, "Fechar", kSecondaryButton);
  close.onClick().AddUnownedListener([popup] { popup->Dismis(); });
  // Refresh comes before Show because the labels were created empty and the settings may have
  // changed since the last opening.
  opener.onClick().AddUnownedListener([popup, panelRef] {
    panelRef->Refresh();
    popup->Show();
  });
}

void BuildKeys(engine::Transform& canvas, game::CustomButton& opener) {
  engine::RectTransform* box = nullptr;
  const engine::Ref<game::PopupAnimations> popup =
      Popup(canvas, "KeyBindingsPopup", {1300.0F, 1000.0F}, box);
  auto& panel = box->gameObject().AddComponent<game::KeyBindingsPanel>();
  const engine::Ref<game::KeyBindingsPanel> panelRef(panel);
  Label("Title", *box, {0.0F, 435.0F}, {1100.0F, 80.0F}, 52, "Teclas");
  float y = 345.0F;
  // The index is cast straight to an action, which relies on the actions being numbered from 0
  // without gaps up to kDriveActionCount. Row `a` sits at 345 - 72a, so a tenth row would reach
  // -303 and cover the message line at -315.
  for (std::size_t a = 0; a < engine::kDriveActionCount; ++a) {
    const auto action = static_cast<engine::DriveAction>(a);
    const std::string id(engine::KeyBindings::ActionId(action));
    Label(id, *box, {-330.0F, y}, {520.0F, 64.0F}, 36,
          std::string(engine::KeyBindings::ActionLabel(action)), engine::TextAnchor::kMiddleLeft);
    // Slot 0 takes the left column and the main colour, any other slot the right one, so this
    // layout has room for two slots. Object names count from 1: slot 0 becomes "Key1".
    for (int slot = 0; slot < engine::KeyBindings::kSlots; ++slot) {
      game::CustomButton& key =
          MenuButton(id + "Key" + std::to_string(slot + 1), *box, {slot == 0 ? 130.0F : 430.0F, y},
                     {270.0F, 62.0F}, "", slot == 0 ? kButtonColor : kSecondaryButton, 34);
      // Indexed by action, then slot, the same pair the listener passes to StartCapture, so a
      // captured key and its caption stay matched.
      panel.keyLabels[a][static_cast<std::size_t>(slot)] = Caption(key);
      key.onClick().AddListener(panel,
                                [panelRef, action, slot] { panelRef->StartCapture(action, slot); });
    }
    y -= 72.0F;
  }
  panel.message =
      engine::Ref<engine::Text>(Label("Message", *box, {0.0F, -315.0F}, {1200.0F, 60.0F}, 32, ""));
  game::CustomButton& defaults =
      MenuButton("Defaults", *box, {-220.0F, -410.0F}, {400.0F, 100.0F}, "Padrão", kButtonColor);
  defaults.onClick().AddListener(panel, [panelRef] { panelRef->ResetToDefaults(); });
  game::CustomButton& close =
      MenuButton("Close", *box, {220.0F, -410.0F}, {400.0F, 100.0F}, "Fechar", kSecondaryButton);
  close.onClick().AddUnownedListener([popup] { popup->Dismis(); });
  opener.onClick().AddUnownedListener([popup] { popup->Show(); });
}

}  // namespace

void BuildSettingsPopups(engine::Transform& canvas, game::CustomButton& settingsOpener,
                         game::CustomButton& keysOpener) {
  BuildSoundAndWindow(canvas, settingsOpener);
  BuildKeys(canvas, keysOpener);
}

}  // namespace content::menu
