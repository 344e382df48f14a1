/*
 * Fills a dropdown with the language names and, on each button press, writes the meaning of the
 * typed word in the chosen language to a label. The listener id kept from Start lets OnDestroy
 * detach the callback, which captures this panel.
 */
#include "game/i18n/LanguageTestPanel.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/i18n/LanguageManager.h"
#include "game/i18n/Languages.h"

namespace game {

void LanguageTestPanel::Start() {
  const auto& names = LanguageNames();
  dropdown->ClearOptions();
  // Option order must match the Languages values, because ShowMeaning casts the selected index
  // straight to the enum: index 5 is French.
  dropdown->AddOptions(std::vector<std::string>(names.begin(), names.end()));
  dropdown->SetValue(0, false);
  dropdown->RefreshShownValue();
  clickListener_ = button->onClick().AddListener(*this, [this] { ShowMeaning(); });
}

void LanguageTestPanel::OnDestroy() {
  if (engine::Button* target = button.Get(); target != nullptr && clickListener_ != 0) {
    target->onClick().RemoveListener(clickListener_);
  }
}

void LanguageTestPanel::ShowMeaning() {
  LanguageManager* manager = LanguageManager::instance();
  if (manager == nullptr) throw std::runtime_error("LanguageTestPanel: no LanguageManager");
  try {
    label->text() = manager->GetMeaning(input->text(), static_cast<Languages>(dropdown->value()));
  } catch (const LanguageDatabaseUnavailable& error) {
    // Once in the log when it first fails; the player is told on every press.
    label->text() = kNoDatabaseText;
  }
}

}  // namespace game
