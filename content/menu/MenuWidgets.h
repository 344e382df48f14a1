#pragma once

#include <string>

#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/TextAnchor.h"

namespace engine {
class Image;
class RectTransform;
class Text;
class Transform;
}  // namespace engine
namespace engine {
class GameObject;
}
namespace game {
class CustomButton;
class PopupAnimations;
}  // namespace game

namespace content::menu {

// The menu's palette, shared by every screen so the panels read as one interface.
inline constexpr engine::Color kPanelColor{0.08F, 0.1F, 0.16F, 0.92F};
inline constexpr engine::Color kPopupColor{0.11F, 0.14F, 0.24F, 1.0F};
inline constexpr engine::Color kButtonColor{0.95F, 0.55F, 0.12F, 1.0F};
inline constexpr engine::Color kSecondaryButton{0.22F, 0.3F, 0.45F, 1.0F};
inline constexpr engine::Color kGoButton{0.2F, 0.62F, 0.32F, 1.0F};
inline constexpr engine::Color kTextColor{0.97F, 0.97F, 0.97F, 1.0F};
inline constexpr engine::Color kCoinColor{1.0F, 0.84F, 0.25F, 1.0F};
inline constexpr engine::Color kRubyColor{0.95F, 0.3F, 0.45F, 1.0F};

engine::RectTransform& Rect(const std::string& name, engine::Transform& parent,
                            engine::Vector2 position, engine::Vector2 size);
// A rectangle over the whole parent.
engine::RectTransform& Stretch(const std::string& name, engine::Transform& parent);
engine::Text& Label(const std::string& name, engine::Transform& parent, engine::Vector2 position,
                    engine::Vector2 size, int fontSize, const std::string& text,
                    engine::TextAnchor alignment = engine::TextAnchor::kMiddleCenter);
engine::Image& Panel(engine::RectTransform& rect, engine::Color color);
// A shrinking button with a label that plays the menu's click.
game::CustomButton& MenuButton(const std::string& name, engine::Transform& parent,
                               engine::Vector2 position, engine::Vector2 size,
                               const std::string& text, engine::Color color = kButtonColor,
                               int fontSize = 44);
// Background and foreground layers of a popup, the way PopupAnimations fades them; returns the
// foreground box of `boxSize`.
engine::RectTransform& PopupLayers(engine::GameObject& popup, game::PopupAnimations& animations,
                                   engine::Vector2 boxSize);

}  // namespace content::menu
