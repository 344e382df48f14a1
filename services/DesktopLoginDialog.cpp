/*
 * Builds a modal name prompt and reports its outcome through one of two callbacks. Create
 * assembles the widgets from small helpers, stores the callbacks on the root's component and
 * connects the buttons to Confirm and Cancel. Both of those go through Finish, whose finished_
 * flag lets at most one outcome be reported, and the callback runs after the dialog has been told
 * to go away.
 */
#include "services/DesktopLoginDialog.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"

namespace services {

namespace {

constexpr auto& Rect = engine::RectTransform::CreateChild;

engine::Text& Label(engine::RectTransform& rect, const std::string& text, int fontSize,
                    engine::Color color = {0.97F, 0.97F, 0.97F, 1.0F}) {
  auto& label = rect.gameObject().AddComponent<engine::Text>();
  label.text() = text;
  label.fontSize() = fontSize;
  label.alignment() = engine::TextAnchor::kMiddleCenter;
  // The label lies over a button or input field, so it must not take the pointer hits meant for
  // them.
  label.raycastTarget() = false;
  label.color() = color;
  return label;
}

engine::Button& DialogButton(const std::string& name, engine::Transform& parent,
                             engine::Vector2 position, const std::string& text,
                             engine::Color color) {
  engine::RectTransform& rect = Rect(name, parent, position, {300.0F, 100.0F});
  auto& image = rect.gameObject().AddComponent<engine::Image>();
  image.color() = color;
  Label(Rect("Label", rect, {0.0F, 0.0F}, {300.0F, 100.0F}), text, 44);
  auto& button = rect.gameObject().AddComponent<engine::Button>();
  // The button tints or tracks its own background image, not the label drawn on top.
  button.targetGraphic() = engine::Ref<engine::Graphic>(image);
  return button;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Blank text has to leave here, as substr would throw for npos. Otherwise "  Ana " gives first 2
  // and last 4, so 3 characters are kept.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

DesktopLoginDialog& DesktopLoginDialog::Create(std::function<void(const std::string&)> onConfirm,
                                               std::function<void()> onCancel) {
  engine::GameObject& root = engine::GameObject::CreateWith<engine::RectTransform>("LoginDialog");
  root.AddComponent<engine::Canvas>().sortOrder() = 950;
  engine::RectTransform& cover = Rect("Cover", root.transform(), {0.0F, 0.0F}, {0.0F, 0.0F});
  // Anchoring to both corners ties the cover to its parent's full extent, which is why it was
  // created with a zero size.
  cover.SetAnchors({0.0F, 0.0F}, {1.0F, 1.0F});
  cover.gameObject().AddComponent<engine::Image>().color() = engine::Color{0.0F, 0.0F, 0.0F, 0.6F};

  engine::RectTransform& card = Rect("Card", cover, {0.0F, 0.0F}, {900.0F, 520.0F});
  card.gameObject().AddComponent<engine::Image>().color() =
      engine::Color{0.11F, 0.14F, 0.24F, 1.0F};
  Label(Rect("Title", card, {0.0F, 180.0F}, {860.0F, 90.0F}), kTitle, 52);

  engine::RectTransform& fieldRect = Rect("Name", card, {0.0F, 40.0F}, {700.0F, 100.0F});
  fieldRect.gameObject().AddComponent<engine::Image>().color() =
      engine::Color{0.95F, 0.95F, 0.97F, 1.0F};
  engine::Text& fieldText = Label(Rect("Text", fieldRect, {0.0F, 0.0F}, {660.0F, 100.0F}), "", 44,
                                  {0.08F, 0.08F, 0.12F, 1.0F});
  engine::Text& hint = Label(Rect("Hint", fieldRect, {0.0F, 0.0F}, {660.0F, 100.0F}), kPrompt, 44,
                             {0.45F, 0.45F, 0.5F, 1.0F});
  auto& field = fieldRect.gameObject().AddComponent<engine::InputField>();
  field.textComponent() = engine::Ref<engine::Text>(fieldText);
  field.hint() = engine::Ref<engine::Graphic>(hint);
  field.characterLimit() = 24;

  // Added to the root rather than the card, so that Finish destroys the object holding the canvas
  // and everything under it.
  auto& dialog = root.AddComponent<DesktopLoginDialog>();
  dialog.nameField = engine::Ref<engine::InputField>(field);
  dialog.onConfirm = std::move(onConfirm);
  dialog.onCancel = std::move(onCancel);
  const engine::Ref<DesktopLoginDialog> self(dialog);
  DialogButton("Confirm", card, {170.0F, -150.0F}, kConfirm, {0.95F, 0.55F, 0.12F, 1.0F})
      .onClick()
      .AddListener(dialog, [self] { self->Confirm(); });
  DialogButton("Cancel", card, {-170.0F, -150.0F}, kCancel, {0.22F, 0.3F, 0.45F, 1.0F})
      .onClick()
      .AddListener(dialog, [self] { self->Cancel(); });
  return dialog;
}

void DesktopLoginDialog::Confirm() {
  // A missing field counts as an empty name, which leaves the dialog open and both callbacks in
  // place.
  const std::string name = nameField ? Trim(nameField->text()) : std::string();
  if (name.empty() || finished_) return;  // nothing to log in with yet
  // Moved to a local so the call below does not rely on a member of a component already handed to
  // Destroy.
  auto confirm = std::move(onConfirm);
  Finish();
  if (confirm) confirm(name);
}

void DesktopLoginDialog::Cancel() {
  if (finished_) return;
  auto cancel = std::move(onCancel);
  Finish();
  if (cancel) cancel();
}

void DesktopLoginDialog::Finish() {
  // Set before Destroy so that a further click or call on either button returns early.
  finished_ = true;
  engine::Destroy(gameObject());
}

}  // namespace services
