#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class Dropdown;
class InputField;
class Text;
}  // namespace engine

namespace game {

// A panel to try the run-time lookup: pick a language, type a word, press the button and the
// label shows the word's meaning in that language.
class LanguageTestPanel : public engine::Component {
 public:
  engine::Ref<engine::Dropdown> dropdown;  // the names of Languages, index = value
  engine::Ref<engine::InputField> input;   // the word to look up
  engine::Ref<engine::Button> button;      // shows the meaning
  engine::Ref<engine::Text> label;         // the meaning

  // Shown instead of a meaning when the language database cannot be loaded.
  static constexpr const char* kNoDatabaseText = "Não foi possível carregar o banco de idiomas.";

  // Sets the label to the meaning of the input's text in the selected language.
  void ShowMeaning();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::ListenerId clickListener_ = 0;
};

}  // namespace game
