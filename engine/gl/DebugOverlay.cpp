/*
 * Runs the ImGui side of the debug overlays: it sets up the context and its SDL and OpenGL
 * backends, feeds them events, and draws up to two windows over a finished frame. Record fills a
 * ring of frame times on every call, while Render and event handling do nothing until Initialize
 * has succeeded and an overlay is open. The two open flags are shared with the caller, and ImGui
 * clears them itself when a window's close button is used. The GL context must be current for
 * Initialize, Render and destruction.
 */
#include "engine/gl/DebugOverlay.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <numeric>
#include <utility>

#include "engine/core/DebugGui.h"
#include "engine/core/DebugPanels.h"
#include "engine/core/Engine.h"
#include "engine/core/Guarded.h"

namespace engine::gl {

namespace {

// The scenes' debug panels drawn with ImGui widgets.
class ImGuiDebugGui final : public DebugGui {
 public:
  void Text(std::string_view text) override {
    // A string_view need not end in a null character, so the end is passed explicitly.
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
  }
  // ImGui wants a null-terminated label here, hence the temporary string, which lives until the
  // call returns.
  bool Button(std::string_view label) override { return ImGui::Button(std::string(label).c_str()); }
};

// Indexed by phase number, in step with phaseMilliseconds. A new phase needs its name at the same
// position, since a missing entry would be a null pointer.
constexpr std::array<const char*, kFramePhaseCount> kPhaseNames{
    "Main-thread queue", "Time",   "Fixed steps",      "Start", "Update",
    "Late update",       "Render", "Destroy and loads"};
}  // namespace

const char* DebugOverlay::PhaseName(std::size_t phase) {
  return phase < kPhaseNames.size() ? kPhaseNames[phase] : "?";
}

DebugOverlay::~DebugOverlay() {
  // Without a successful Initialize there is no context left to destroy. The backends go first
  // because they keep their state in the ImGui context.
  if (!initialized_) return;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

bool DebugOverlay::Initialize(SDL_Window* window, void* glContext, std::string& error) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // overlay layout is not worth a file in the player's folder
  ImGui::StyleColorsDark();
  // Each failure below undoes just the steps already taken, in reverse order, and leaves
  // initialized_ false so that the destructor does not repeat them.
  if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext)) {
    error = "The debug overlay could not attach to the window.";
    ImGui::DestroyContext();
    return false;
  }
  if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
    error = "The debug overlay's OpenGL backend did not start.";
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    return false;
  }
  initialized_ = true;
  return true;
}

void DebugOverlay::HandleEvent(const SDL_Event& event) {
  if (initialized_ && anyOpen()) ImGui_ImplSDL2_ProcessEvent(&event);
}

bool DebugOverlay::Captures(const SDL_Event& event) const {
  if (!initialized_ || !anyOpen()) return false;
  const ImGuiIO& io = ImGui::GetIO();
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
      return io.WantCaptureMouse;
    case SDL_KEYDOWN: {
      const SDL_Scancode code = event.key.keysym.scancode;
      // These keys stay with the game even while a text field has the keyboard, so an overlay can
      // still be closed from the keyboard. Key and button releases fall to the default case and
      // are not claimed either.
      const bool hotKey =
          code == SDL_SCANCODE_F2 || code == SDL_SCANCODE_F3 || code == SDL_SCANCODE_F11;
      return !hotKey && io.WantCaptureKeyboard;
    }
    case SDL_TEXTINPUT:
      return io.WantTextInput;
    default:
      return false;
  }
}

void DebugOverlay::AddPanel(std::string title, std::function<void()> draw) {
  panels_.push_back({std::move(title), std::move(draw)});
}

void DebugOverlay::Record(const FrameProfile& profile) {
  // Ring buffer: after slot 179 the index wraps to 0. Once the ring is full, historyNext_ is both
  // the next slot to overwrite and the oldest frame, which is why the graph uses it as its
  // starting offset.
  history_[historyNext_] = static_cast<float>(profile.totalMilliseconds);
  historyNext_ = (historyNext_ + 1) % kHistory;
  historyCount_ = std::min(historyCount_ + 1, kHistory);
}

void DebugOverlay::DrawFrameTimes(const FrameProfile& profile, const RenderFigures& figures) {
  // Top right: the game's own HUD keeps the top-left corner.
  ImGui::SetNextWindowPos(ImVec2(ImGui::GetIO().DisplaySize.x - 10.0F, 10.0F),
                          ImGuiCond_FirstUseEver, ImVec2(1.0F, 0.0F));
  ImGui::SetNextWindowBgAlpha(0.75F);
  // Begin returns false when the window is collapsed or clipped, and ImGui still requires the
  // matching End.
  if (!ImGui::Begin("Frame time (F2)", &frameTimesOpen_, ImGuiWindowFlags_AlwaysAutoResize)) {
    ImGui::End();
    return;
  }
  // Slots not yet written hold 0 and count in neither figure.
  const std::size_t count = std::max<std::size_t>(historyCount_, 1);
  // The sum runs over the whole array but is divided by the frames recorded: after three frames of
  // 10, 20 and 30 ms it gives 60 / 3 = 20, not 60 / 180.
  const float average =
      std::accumulate(history_.begin(), history_.end(), 0.0F) / static_cast<float>(count);
  const float worst = *std::max_element(history_.begin(), history_.end());
  ImGui::Text("Frame %.2f ms  (average %.2f, worst %.2f over %zu frames)",
              profile.totalMilliseconds, static_cast<double>(average), static_cast<double>(worst),
              count);
  ImGui::Text("%.0f frames per second", ImGui::GetIO().Framerate);
  // The graph starts at the oldest frame.
  ImGui::PlotLines("##history", history_.data(), static_cast<int>(kHistory),
                   static_cast<int>(historyNext_), nullptr, 0.0F, std::max(worst, 16.7F),
                   ImVec2(360.0F, 60.0F));
  ImGui::Separator();
  // The floor keeps the shares below from dividing by zero before a frame has been measured. A
  // phase of 4 ms in a 16 ms frame fills 0.25 of its bar.
  const double total = std::max(profile.totalMilliseconds, 1e-6);
  for (std::size_t i = 0; i < kFramePhaseCount; ++i) {
    const double ms = profile.phaseMilliseconds[i];
    ImGui::ProgressBar(static_cast<float>(ms / total), ImVec2(120.0F, 0.0F), "");
    ImGui::SameLine();
    ImGui::Text("%-18s %7.3f ms", PhaseName(i), ms);
  }
  ImGui::Separator();
  ImGui::Text("Scene: %d draw calls, %d triangles, %.2f ms CPU", figures.sceneDrawCalls,
              figures.triangles, figures.sceneCpuMilliseconds);
  ImGui::Text("UI: %d draw calls", figures.uiDrawCalls);
  if (!profile.topComponents.empty()) {
    ImGui::Separator();
    ImGui::TextUnformatted("Costliest components");
    for (const ComponentCost& cost : profile.topComponents) {
      ImGui::Text("%7.3f ms  %s", cost.milliseconds, cost.name.c_str());
    }
  }
  ImGui::End();
}

void DebugOverlay::DrawPanels() {
  // Sized to its panels, which change as a session goes on, and kept against the right edge:
  // a pivot given only on first use would be applied before the first size is known.
  ImGui::SetNextWindowPos(ImVec2(ImGui::GetIO().DisplaySize.x - 10.0F, 420.0F), ImGuiCond_Always,
                          ImVec2(1.0F, 0.0F));
  if (!ImGui::Begin("Debug (F3)", &panelsOpen_, ImGuiWindowFlags_AlwaysAutoResize)) {
    ImGui::End();
    return;
  }
  // A null here covers both no running engine and an engine without the module; the panels added
  // through AddPanel are drawn either way.
  DebugPanels* scenePanels =
      Engine::HasCurrent() ? Engine::Current().FindModule<DebugPanels>() : nullptr;
  const bool none = panels_.empty() && (scenePanels == nullptr || scenePanels->count() == 0);
  if (none) ImGui::TextUnformatted("No debug panels in this scene.");
  for (const Panel& panel : panels_) {
    if (ImGui::CollapsingHeader(panel.title.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
      Guarded(panel.title, panel.draw);
    }
  }
  if (scenePanels != nullptr) {
    ImGuiDebugGui gui;
    // Each panel's widgets under an id scope of its own, so two panels may use one label.
    bool scoped = false;
    // The callback closes the previous panel's scope before opening the next, so the last one is
    // still open when DrawAll returns and is popped after it. With no panels scoped stays false
    // and nothing is popped, keeping the id stack balanced.
    scenePanels->DrawAll(gui, [&scoped](const std::string& title) {
      if (scoped) ImGui::PopID();
      ImGui::PushID(title.c_str());
      scoped = true;
      ImGui::Separator();
      ImGui::TextUnformatted(title.c_str());
    });
    if (scoped) ImGui::PopID();
    scenePanels->MarkDrawnByHost();
  }
  ImGui::End();
}

void DebugOverlay::Render(const FrameProfile& profile, const RenderFigures& figures) {
  if (!initialized_ || !anyOpen()) return;
  // The order is fixed: both backends begin their frame before ImGui::NewFrame, and ImGui::Render
  // must finish the frame before its draw data is read.
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  if (frameTimesOpen_) DrawFrameTimes(profile, figures);
  if (panelsOpen_) DrawPanels();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace engine::gl
