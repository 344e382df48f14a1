#include "engine/core/DebugPanels.h"

#include <algorithm>
#include <utility>

#include "engine/core/DebugGui.h"
#include "engine/core/Guarded.h"
#include "engine/core/Log.h"

namespace engine {

// Hands a pending press to the first button that matches it, around whichever GUI draws.
class DebugPanels::PressingGui final : public DebugGui {
 public:
  PressingGui(DebugGui& inner, std::vector<std::string>& pending)
      : inner_(inner), pending_(pending) {}
  void Text(std::string_view text) override { inner_.Text(text); }
  bool Button(std::string_view label) override {
    const bool clicked = inner_.Button(label);
    const auto it = std::find(pending_.begin(), pending_.end(), label);
    if (it == pending_.end()) return clicked;
    pending_.erase(it);
    Log::Info("Debug button pressed: " + std::string(label));
    return true;
  }

 private:
  DebugGui& inner_;
  std::vector<std::string>& pending_;
};

// The GUI of a run without an open overlay: keeps the lines, never clicks by itself.
class DebugPanels::Recorder final : public DebugGui {
 public:
  explicit Recorder(std::vector<std::string>& lines) : lines_(lines) {}
  void Text(std::string_view text) override { lines_.emplace_back(text); }
  bool Button(std::string_view label) override {
    lines_.push_back("[" + std::string(label) + "]");
    return false;
  }

 private:
  std::vector<std::string>& lines_;
};

DebugPanels::Id DebugPanels::Add(std::string title, DrawFn draw) {
  const Id id = ++nextId_;
  panels_.push_back({id, std::move(title), std::move(draw)});
  return id;
}

void DebugPanels::Remove(Id id) {
  std::erase_if(panels_, [id](const Panel& panel) { return panel.id == id; });
}

void DebugPanels::PressWhenShown(std::string label) {
  pendingPresses_.push_back(std::move(label));
}

void DebugPanels::DrawAll(DebugGui& gui,
                          const std::function<void(const std::string&)>& beginPanel) {
  PressingGui pressing(gui, pendingPresses_);
  // A button may add or remove panels (a scene change, a new object's panel): walk a copy.
  const std::vector<Panel> panels = panels_;
  for (const Panel& panel : panels) {
    const bool stillThere = std::any_of(panels_.begin(), panels_.end(),
                                        [&](const Panel& p) { return p.id == panel.id; });
    if (!stillThere) continue;
    if (beginPanel) beginPanel(panel.title);
    Guarded(panel.title, [&] { panel.draw(pressing); });
  }
}

void DebugPanels::OnLateUpdate() {
  if (drawnByHost_) return;
  std::vector<std::string> lines;
  Recorder recorder(lines);
  DrawAll(recorder, [&lines](const std::string& title) { lines.push_back(title); });
  lastRecorded_ = std::move(lines);
}

void DebugPanels::OnFrameEnd() {
  // The host says so again each frame it draws; a closed overlay hands back to the recorder.
  drawnByHost_ = hostDrewThisFrame_;
  hostDrewThisFrame_ = false;
}

}  // namespace engine
