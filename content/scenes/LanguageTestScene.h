#pragma once

namespace engine {
class RectTransform;
class Scene;
class Transform;
}  // namespace engine

namespace content {

// A panel to try the language lookup: language drop-down, word input, button, meaning label.
void BuildLanguageTestScene(engine::Scene& scene);
// The same panel under `parent` (the menu opens it from the options); the scene needs a
// LanguageManager.
engine::RectTransform& BuildLanguageTestPanel(engine::Transform& parent);

}  // namespace content
