#pragma once

#include <string_view>

namespace engine {

// What a debug panel draws with. The desktop draws it with Dear ImGui in the F3 overlay; a run
// without a window draws it with a recorder that keeps the texts and presses the buttons that
// the command line asked for. Panels call it every frame, immediate-mode style.
class DebugGui {
 public:
  virtual ~DebugGui() = default;
  // One line of text.
  virtual void Text(std::string_view text) = 0;
  // A button; true on the frame it is pressed.
  virtual bool Button(std::string_view label) = 0;
};

}  // namespace engine
