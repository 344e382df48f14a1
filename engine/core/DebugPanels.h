#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EngineModule.h"

namespace engine {

class DebugGui;

// The debug panels of the running scenes (rooms, AI, ...), drawn every frame. The desktop's F3
// overlay draws them with Dear ImGui while it is open; otherwise they are drawn in the late
// update phase by a recorder, so a run without a window can read what they show and press
// their buttons (PressWhenShown). Main thread only.
class DebugPanels final : public EngineModule {
 public:
  using Id = std::uint64_t;
  using DrawFn = std::function<void(DebugGui&)>;

  // The F3 overlay is open; the desktop toggles it, a scene may open it.
  bool open = false;

  Id Add(std::string title, DrawFn draw);
  void Remove(Id id);
  std::size_t count() const { return panels_.size(); }

  // Presses the button with this label the first time a panel shows it (once per call).
  void PressWhenShown(std::string label);
  // Labels asked for and not yet pressed.
  const std::vector<std::string>& pendingPresses() const { return pendingPresses_; }

  // Draws every panel with `gui` (its title, then what the panel draws); a panel that throws is
  // logged and the others still draw. Pending presses go to the first matching button.
  void DrawAll(DebugGui& gui, const std::function<void(const std::string&)>& beginPanel = {});
  // The desktop drew the panels this frame; the recorder stays idle while it goes on doing so.
  void MarkDrawnByHost() { hostDrewThisFrame_ = true; }

  // What the panels showed in the last recorded frame: "title", then each text line and
  // "[label]" for each button, in drawing order.
  const std::vector<std::string>& lastRecorded() const { return lastRecorded_; }

  void OnLateUpdate() override;
  void OnFrameEnd() override;

 private:
  struct Panel {
    Id id = 0;
    std::string title;
    DrawFn draw;
  };
  class PressingGui;
  class Recorder;

  std::vector<Panel> panels_;
  std::vector<std::string> pendingPresses_;
  std::vector<std::string> lastRecorded_;
  Id nextId_ = 0;
  bool drawnByHost_ = false;  // in the last frame: the recorder stays idle this one
  bool hostDrewThisFrame_ = false;
};

}  // namespace engine
