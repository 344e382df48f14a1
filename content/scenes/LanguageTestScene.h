#pragma once

namespace engine {
class Scene;
}

namespace content {

// A panel to try the language lookup: language drop-down, word input, button, meaning label.
void BuildLanguageTestScene(engine::Scene& scene);

}  // namespace content
