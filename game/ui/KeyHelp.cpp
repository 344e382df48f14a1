/*
 * Keeps one label in step with the input device in use. LateUpdate takes the pad's text or runs
 * the keyboard's text through Fill, then writes the label only if something differs. Fill looks up
 * the bindings on each call, so a rebound key shows without any notification.
 */
#include "game/ui/KeyHelp.h"

#include <cstddef>

#include "engine/input/Input.h"
#include "engine/input/KeyBindings.h"

namespace game {

std::string KeyHelp::Fill(const std::string& text) {
  const engine::KeyBindings& keys = engine::KeyBindings::Current();
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    // A missing '{' hands its npos on to `close`, so the one test below covers either brace
    // missing and copies the rest as it is.
    const std::size_t close = open == std::string::npos ? open : text.find('}', open);
    if (close == std::string::npos) {
      out += text.substr(at);
      break;
    }
    out += text.substr(at, open - at);
    const std::string id = text.substr(open + 1, close - open - 1);
    bool known = false;
    for (std::size_t a = 0; a < engine::kDriveActionCount; ++a) {
      const auto action = static_cast<engine::DriveAction>(a);
      if (engine::KeyBindings::ActionId(action) != id) continue;
      out += engine::KeyBindings::KeyLabel(keys.Get(action, 0));
      known = true;
    }
    if (!known) out += text.substr(open, close - open + 1);  // not ours: left as written
    at = close + 1;
  }
  return out;
}

void KeyHelp::LateUpdate() {
  engine::Text* text = label.Get();
  if (text == nullptr) return;
  // An empty `pad` falls back to the keyboard's text.
  const std::string wanted = engine::Input::usingPad() && !pad.empty() ? pad : Fill(keyboard);
  // The label itself is compared too, so text written over it by other code is replaced.
  if (wanted == shown_ && text->text() == wanted) return;
  text->text() = wanted;
  shown_ = wanted;
}

}  // namespace game
