#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/input/InputBackend.h"
#include "game/replay/ReplayFile.h"

namespace game {

// Hands the game a recording's input, frame by frame, instead of the keyboard's. Pointer
// positions are scaled from the recorded screen to this one (the canvases scale with the
// screen, so a tap lands on the same button). The viewer's own keys still come from `live`
// (when given) for the replay controls.
class ReplayInputBackend final : public engine::InputBackend {
 public:
  ReplayInputBackend(const ReplayFile& file, int screenWidth, int screenHeight,
                     std::unique_ptr<engine::InputBackend> live = nullptr);

  void Sample(engine::InputSample& sample, std::int64_t frame) override;

  bool finished() const { return next_ >= frames_.size(); }
  // Samples the live backend alone (a paused viewer keeps its window answering).
  void PollLive();
  // What the viewer pressed this frame (empty without a live backend).
  const engine::InputSample& live() const { return liveSample_; }

 private:
  engine::Vector2 Scaled(engine::Vector2 p) const;

  std::vector<engine::InputSample> frames_;
  float scaleX_ = 1.0F;
  float scaleY_ = 1.0F;
  std::unique_ptr<engine::InputBackend> live_;
  engine::InputSample liveSample_;
  std::size_t next_ = 0;
};

}  // namespace game
