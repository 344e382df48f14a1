#pragma once

#include <string>

#include "engine/core/math/Vector3.h"
#include "game/events/CityEvent.h"

namespace game {

// "Zona de drift": a marked area (a box round the marker, turned with it) and a time limit;
// the score system's drift points scored inside the area are the result. Driving into the area
// starts it.
class DriftZone : public CityEvent {
 public:
  engine::Vector3 areaSize{40.0F, 10.0F, 40.0F};  // m, the area's box

  DriftZone();

  // Whether `position` is inside the area.
  bool InArea(engine::Vector3 position) const;

  std::string Progress() const override;
  std::string FormatResult(float result) const override;
  float Result() const override { return points_; }

 protected:
  bool InStart(engine::Vector3 position) const override { return InArea(position); }
  void OnBegin(CustomCarController& car) override;
  void Tick(CustomCarController& car, float dt) override;
  // The clock running out is how a drift zone ends: the points so far are the result.
  void OnTimeUp() override { Finish(true); }

  // Drift points the score system has scored in all, or 0 without one; tests count their own.
  virtual double DriftTotal() const;

 private:
  float points_ = 0.0F;     // drift points scored inside the area this run
  double lastTotal_ = 0.0;  // the score system's total at the last frame
};

}  // namespace game
