/*
 * Plays a recording back as input: the constructor copies the inputs out of the file, and each
 * Sample call hands out the next one, scaled to this screen.
 */
#include "game/replay/ReplayInputBackend.h"

namespace game {

ReplayInputBackend::ReplayInputBackend(const ReplayFile& file, int screenWidth, int screenHeight,
                                       std::unique_ptr<engine::InputBackend> live)
    : live_(std::move(live)) {
  frames_.reserve(file.frames.size());
  for (const ReplayFrame& frame : file.frames)
    frames_.push_back(frame.input);
  if (file.screenWidth > 0 && file.screenHeight > 0) {
    // Recorded 1920 wide and played at 1280, the factor is about 0.667, so a tap at x 960 lands at
    // 640.
    scaleX_ = static_cast<float>(screenWidth) / static_cast<float>(file.screenWidth);
    scaleY_ = static_cast<float>(screenHeight) / static_cast<float>(file.screenHeight);
  }
}

engine::Vector2 ReplayInputBackend::Scaled(engine::Vector2 p) const {
  return {p.x * scaleX_, p.y * scaleY_};
}

void ReplayInputBackend::PollLive() {
  if (!live_) return;
  liveSample_ = {};
  live_->Sample(liveSample_, -1);
}

void ReplayInputBackend::Sample(engine::InputSample& sample, std::int64_t frame) {
  if (live_) {
    liveSample_ = {};
    live_->Sample(liveSample_, frame);
  }
  // Past the end the player's hands are off: nothing held.
  if (next_ >= frames_.size()) return;
  // Advances one per call whatever `frame` says, so Sample must run once per stepped frame;
  // PollLive leaves the position alone.
  sample = frames_[next_++];
  if (scaleX_ == 1.0F && scaleY_ == 1.0F) return;
  sample.mousePosition = Scaled(sample.mousePosition);
  for (auto* touches : {&sample.touches, &sample.touchesTapped}) {
    for (engine::RawTouch& touch : *touches)
      touch.position = Scaled(touch.position);
  }
}

}  // namespace game
