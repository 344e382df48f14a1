#pragma once

namespace engine {

// Dynamic resolution: the scale (kMinScale..kMaxScale of the window's width and height) the 3D
// scene is drawn at, following the frame time. Drawing time grows with the pixels, the square
// of the scale, so a frame over budget aims at the scale that would fit and a frame well under
// it grows back slowly; the scale moves in steps of kStep and at most every kSettleFrames
// frames, so the offscreen target is not reallocated every frame and the picture does not pump.
class SceneScaleController {
 public:
  static constexpr float kMinScale = 0.5F;
  static constexpr float kMaxScale = 1.0F;
  static constexpr float kStep = 0.05F;
  static constexpr int kSettleFrames = 20;

  // One frame that took `frameSeconds` of work against a budget of `budgetSeconds` (the
  // display's frame time). Non-finite or non-positive figures are ignored. Returns the scale.
  float Update(double frameSeconds, double budgetSeconds);
  float scale() const { return scale_; }
  // Back to full size (a new scene, the option switched).
  void Reset();

 private:
  float scale_ = kMaxScale;
  double smoothed_ = 0.0;  // seconds, a running average of recent frames
  int sinceChange_ = 0;    // frames since the scale last moved
};

}  // namespace engine
