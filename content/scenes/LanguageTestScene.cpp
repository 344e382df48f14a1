/*
 * Builds a small UI for trying out translation: a language dropdown, a word field, a button and a
 * result text on one panel. BuildLanguageTestScene creates the LanguageManager object, then a
 * canvas, and hands the canvas transform to BuildLanguageTestPanel. That function creates the
 * widgets first and then gives references to them to a LanguageTestPanel component, so no
 * translation logic lives here.
 */
#include "content/scenes/LanguageTestScene.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"
#include "game/i18n/LanguageManager.h"
#include "game/i18n/LanguageTestPanel.h"

namespace content {

namespace {

// Binding with auto& works only while CreateChild has a single overload; a second one would make
// the deduction ambiguous.
constexpr auto& Rect = engine::RectTransform::CreateChild;

engine::Text& Label(const std::string& name, engine::Transform& parent, engine::Vector2 size,
                    int fontSize) {
  engine::RectTransform& rect = Rect(name, parent, {0.0F, 0.0F}, size);
  auto& text = rect.gameObject().AddComponent<engine::Text>();
  text.fontSize() = fontSize;
  text.alignment() = engine::TextAnchor::kMiddleCenter;
  // Labels fill or nearly fill the control they sit on, so they are kept out of raycasts to let
  // the pointer reach that control.
  text.raycastTarget() = false;
  text.color() = engine::Color{0.1F, 0.1F, 0.1F, 1.0F};
  return text;
}

}  // namespace

// Needs only a parent transform, so the panel can be built under another canvas too. The returned
// rect lets a caller adjust it afterwards.
engine::RectTransform& BuildLanguageTestPanel(engine::Transform& parent) {
  engine::RectTransform& panelRect = Rect("LanguagePanel", parent, {0.0F, 0.0F}, {900, 620});
  panelRect.gameObject().AddComponent<engine::Image>().color() =
      engine::Color{0.92F, 0.92F, 0.95F, 1.0F};
  engine::Transform& panel = panelRect;

  // Rows are placed by hand: the 80-high controls sit at y 200, 80 and -40, a step of 120 that
  // leaves 40 between them. Changing a height means moving its neighbours.
  engine::RectTransform& dropdownRect = Rect("Language", panel, {0.0F, 200.0F}, {600, 80});
  dropdownRect.gameObject().AddComponent<engine::Image>();
  engine::Text& caption = Label("Caption", dropdownRect, {600, 80}, 36);
  auto& dropdown = dropdownRect.gameObject().AddComponent<engine::Dropdown>();
  dropdown.captionText() = engine::Ref<engine::Text>(caption);

  engine::RectTransform& inputRect = Rect("Word", panel, {0.0F, 80.0F}, {600, 80});
  inputRect.gameObject().AddComponent<engine::Image>();
  engine::Text& typed = Label("Text", inputRect, {580, 80}, 36);
  // Shares the typed text's position and size, so the hint appears where the word will; the grey
  // set below overrides Label's dark default.
  engine::Text& hint = Label("Hint", inputRect, {580, 80}, 36);
  hint.text() = "Palavra";
  hint.color() = engine::Color{0.5F, 0.5F, 0.5F, 1.0F};
  auto& input = inputRect.gameObject().AddComponent<engine::InputField>();
  input.textComponent() = engine::Ref<engine::Text>(typed);
  input.hint() = engine::Ref<engine::Graphic>(hint);

  engine::RectTransform& buttonRect = Rect("Translate", panel, {0.0F, -40.0F}, {360, 80});
  buttonRect.gameObject().AddComponent<engine::Image>().color() =
      engine::Color{0.3F, 0.55F, 0.9F, 1.0F};
  Label("Label", buttonRect, {360, 80}, 36).text() = "Traduzir";
  auto& button = buttonRect.gameObject().AddComponent<engine::Button>();

  engine::RectTransform& meaningRect = Rect("Meaning", panel, {0.0F, -190.0F}, {800, 160});
  engine::Text& meaning = Label("MeaningText", meaningRect, {800, 160}, 40);

  // The four references are assigned after AddComponent returns, so the component's constructor
  // cannot use them.
  auto& testPanel = panelRect.gameObject().AddComponent<game::LanguageTestPanel>();
  testPanel.dropdown = engine::Ref<engine::Dropdown>(dropdown);
  testPanel.input = engine::Ref<engine::InputField>(input);
  testPanel.button = engine::Ref<engine::Button>(button);
  testPanel.label = engine::Ref<engine::Text>(meaning);
  return panelRect;
}

// The scene argument is ignored, since the objects come from GameObject's static factories.
void BuildLanguageTestScene(engine::Scene& /*scene*/) {
  engine::GameObject::Create("LanguageManager").AddComponent<game::LanguageManager>();

  engine::GameObject& canvasObject =
      engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
  canvasObject.AddComponent<engine::Canvas>();
  BuildLanguageTestPanel(canvasObject.transform());
}

}  // namespace content
