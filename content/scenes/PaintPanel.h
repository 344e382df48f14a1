#pragma once

#include <functional>

namespace engine {
class RectTransform;
class Scene;
class Transform;
}  // namespace engine

namespace game {
class MenuAnimations;
}

namespace content {

// The paint shop of the menu: a "Pintura" button on `home` opens a full-screen panel (one more
// of `animations`' panels) with the body, window and rim colour buttons, the colour picker, the
// rim model, metalness, wheel size and suspension sliders, and save and back buttons. It works
// on the target manager's current car: `onOpen` runs just before the panel shows (the menu makes
// its car the target there) and `onBack` when the panel is left.
void BuildPaintPanel(engine::Transform& canvas, engine::RectTransform& home,
                     game::MenuAnimations& animations, std::function<void()> onOpen = {},
                     std::function<void()> onBack = {});

// The paint shop on its own: the first car model on a stand, the panel open with the body
// colour picker up. For looking at the shop and for its picture in the README.
void BuildPaintShopScene(engine::Scene& scene);

}  // namespace content
