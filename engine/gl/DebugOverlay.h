#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/FrameProfile.h"

struct SDL_Window;
union SDL_Event;

namespace engine::gl {

// Figures from the renderers, shown next to the engine's frame profile.
struct RenderFigures {
  int sceneDrawCalls = 0;
  int triangles = 0;
  double sceneCpuMilliseconds = 0.0;
  int uiDrawCalls = 0;
};

// Dear ImGui debug overlays on the game window. F2 opens the frame-time overlay (what each
// frame phase cost, the frame time over the last seconds, and the costliest components while
// component timing is on); F3 shows the debug panels other systems add. ImGui only runs while
// an overlay is open, so a closed overlay costs nothing.
class DebugOverlay {
 public:
  DebugOverlay() = default;
  ~DebugOverlay();
  DebugOverlay(const DebugOverlay&) = delete;
  DebugOverlay& operator=(const DebugOverlay&) = delete;

  // Sets ImGui up on the window's GL context. False and one sentence in `error` when its GL
  // backend cannot start; the game then runs without overlays.
  bool Initialize(SDL_Window* window, void* glContext, std::string& error);
  bool initialized() const { return initialized_; }

  void HandleEvent(const SDL_Event& event);
  // True when an open overlay takes this event: the pointer is over one of its windows, or it
  // has the keyboard (a text field). The window hot keys are never taken.
  bool Captures(const SDL_Event& event) const;
  bool& frameTimesOpen() { return frameTimesOpen_; }
  bool& panelsOpen() { return panelsOpen_; }
  bool anyOpen() const { return frameTimesOpen_ || panelsOpen_; }
  // A panel for the F3 overlay (rooms, AI, ...): `draw` makes ImGui calls inside its window.
  void AddPanel(std::string title, std::function<void()> draw);

  // Notes the frame (always, so the history is there when the overlay opens).
  void Record(const FrameProfile& profile);
  // Draws the open overlays onto the window's framebuffer (0), width × height pixels.
  void Render(const FrameProfile& profile, const RenderFigures& figures);

  static const char* PhaseName(std::size_t phase);

 private:
  void DrawFrameTimes(const FrameProfile& profile, const RenderFigures& figures);
  void DrawPanels();

  struct Panel {
    std::string title;
    std::function<void()> draw;
  };
  static constexpr std::size_t kHistory = 180;  // frames shown in the graph
  std::array<float, kHistory> history_{};
  std::size_t historyNext_ = 0;
  std::size_t historyCount_ = 0;  // frames recorded, up to kHistory
  std::vector<Panel> panels_;
  bool initialized_ = false;
  bool frameTimesOpen_ = false;
  bool panelsOpen_ = false;
};

}  // namespace engine::gl
