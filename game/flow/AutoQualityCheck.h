#pragma once

#include "engine/core/Component.h"

namespace game {

// The first drive's check of the automatic quality level: the device figures only guess what
// a machine can draw, so during the first seconds of the first drive the level is stepped
// down while the frames take longer than the display's frame time. It runs once (the
// preference "quality_checked" is set when it ends) and never when the player has picked a
// level in the options.
class AutoQualityCheck : public engine::Component {
 public:
  bool applyStoredOptions = true;  // apply the stored options first (a drive without the menu)
  float warmupSeconds = 1.5F;      // s of the drive not measured (loading, the first frames)
  float checkSeconds = 8.0F;       // s of the drive the check runs for, warm-up included
  int sampleFrames = 30;           // frames averaged before each decision
  float tolerance = 1.15F;         // over budget means this many frame times or more

  // The check has ended (or was never needed) for this drive.
  bool finished() const { return finished_; }
  // Levels stepped down in this drive.
  int stepsTaken() const { return steps_; }

 protected:
  void OnCreate() override;
  void Update() override;

 private:
  void Finish();

  float elapsed_ = 0.0F;      // s of real time since the drive started
  double sampleSeconds_ = 0;  // real frame time summed over the frames of this sample
  int sampleCount_ = 0;
  int steps_ = 0;
  bool finished_ = false;
};

}  // namespace game
