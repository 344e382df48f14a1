/*
 * Makes the menu's building blocks on top of one another: an element starts as a child object
 * sized and placed by Rect, and the other helpers add an image, text, click handling or popup
 * layers. They return references to what they made, so a caller can still change colours or add
 * listeners.
 */
#include "content/menu/MenuWidgets.h"

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/CustomButton.h"
#include "game/ui/MenuClickSound.h"
#include "game/ui/PopupAnimations.h"

namespace content::menu {

using engine::Color;
using engine::Vector2;

engine::RectTransform& Rect(const std::string& name, engine::Transform& parent, Vector2 position,
                            Vector2 size) {
  // Created with a RectTransform as its transform, which is what the cast below relies on.
  engine::GameObject& object = engine::GameObject::CreateWith<engine::RectTransform>(name, &parent);
  auto& rect = static_cast<engine::RectTransform&>(object.transform());
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(position);
  return rect;
}

engine::RectTransform& Stretch(const std::string& name, engine::Transform& parent) {
  // With the anchors on opposite corners of the parent, a zero size delta means no difference from
  // its size, so the rectangle follows the parent.
  engine::RectTransform& rect = Rect(name, parent, {0.0F, 0.0F}, {0.0F, 0.0F});
  rect.SetAnchors({0.0F, 0.0F}, {1.0F, 1.0F});
  return rect;
}

engine::Text& Label(const std::string& name, engine::Transform& parent, Vector2 position,
                    Vector2 size, int fontSize, const std::string& text,
                    engine::TextAnchor alignment) {
  engine::RectTransform& rect = Rect(name, parent, position, size);
  auto& label = rect.gameObject().AddComponent<engine::Text>();
  label.text() = text;
  label.fontSize() = fontSize;
  label.alignment() = alignment;
  // Kept out of pointer hits, so a label over a button does not take its clicks.
  label.raycastTarget() = false;
  label.color() = kTextColor;
  return label;
}

engine::Image& Panel(engine::RectTransform& rect, Color color) {
  auto& image = rect.gameObject().AddComponent<engine::Image>();
  image.color() = color;
  return image;
}

game::CustomButton& MenuButton(const std::string& name, engine::Transform& parent, Vector2 position,
                               Vector2 size, const std::string& text, Color color, int fontSize) {
  engine::RectTransform& rect = Rect(name, parent, position, size);
  engine::Image& image = Panel(rect, color);
  Label("Label", rect, {0.0F, 0.0F}, size, fontSize, text);
  auto& button = rect.gameObject().AddComponent<game::CustomButton>();
  button.targetGraphic() = engine::Ref<engine::Graphic>(image);
  rect.gameObject().AddComponent<game::MenuClickSound>();
  return button;
}

engine::RectTransform& PopupLayers(engine::GameObject& popup, game::PopupAnimations& animations,
                                   Vector2 boxSize) {
  engine::RectTransform& back = Stretch("Background", popup.transform());
  // Black at 0.6 lets 40 percent of what lies behind show through.
  Panel(back, Color{0.0F, 0.0F, 0.0F, 0.6F});
  animations.background =
      engine::Ref<engine::CanvasGroup>(back.gameObject().AddComponent<engine::CanvasGroup>());
  // A sibling of the background, not its child, so each layer has a CanvasGroup of its own to
  // fade.
  engine::RectTransform& front = Rect("Foreground", popup.transform(), {0.0F, 0.0F}, boxSize);
  Panel(front, kPopupColor);
  animations.foreground =
      engine::Ref<engine::CanvasGroup>(front.gameObject().AddComponent<engine::CanvasGroup>());
  return front;
}

}  // namespace content::menu
