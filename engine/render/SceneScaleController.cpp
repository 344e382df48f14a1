#include "engine/render/SceneScaleController.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr double kAverageWeight = 0.15;  // of the newest frame in the running average
constexpr double kHighWater = 1.05;      // over this share of the budget the scale shrinks
constexpr double kLowWater = 0.75;       // under it the scale grows
constexpr double kAim = 0.9;             // the share of the budget a shrink aims at

}  // namespace

void SceneScaleController::Reset() {
  scale_ = kMaxScale;
  smoothed_ = 0.0;
  sinceChange_ = 0;
}

float SceneScaleController::Update(double frameSeconds, double budgetSeconds) {
  if (!std::isfinite(frameSeconds) || !std::isfinite(budgetSeconds) || frameSeconds <= 0.0 ||
      budgetSeconds <= 0.0) {
    return scale_;
  }
  smoothed_ =
      smoothed_ <= 0.0 ? frameSeconds : smoothed_ + kAverageWeight * (frameSeconds - smoothed_);
  if (++sinceChange_ < kSettleFrames) return scale_;
  float next = scale_;
  if (smoothed_ > budgetSeconds * kHighWater) {
    // Pixels cost time: the area that fits the budget, at least one step down.
    const double fit = scale_ * std::sqrt(budgetSeconds * kAim / smoothed_);
    next = std::min(scale_ - kStep, static_cast<float>(std::floor(fit / kStep) * kStep));
  } else if (smoothed_ < budgetSeconds * kLowWater) {
    next = scale_ + kStep;
  }
  next = std::clamp(next, kMinScale, kMaxScale);
  // Snapped to whole steps, so 0.95 stays 0.95 and never drifts to 0.9499.
  next = static_cast<float>(std::round(next / kStep) * kStep);
  if (next != scale_) {
    scale_ = next;
    sinceChange_ = 0;
  }
  return scale_;
}

}  // namespace engine
