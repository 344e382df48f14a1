/*
 * Watches real frame times during the first seconds of a drive and lowers the quality level while
 * they run over budget. OnCreate decides whether there is anything to do, then Update gathers
 * frames into samples and asks GameOptions::StepQualityDown for one level less per slow sample.
 * The check ends when time runs out, no lower level is left or the player has chosen a level.
 */
#include "game/flow/AutoQualityCheck.h"

#include <array>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "game/flow/GameOptions.h"

namespace game {

namespace {
constexpr const char* kChecked = "quality_checked";
}  // namespace

void AutoQualityCheck::OnCreate() {
  if (applyStoredOptions) GameOptions::ApplyStoredOptions();
  finished_ = engine::Prefs::GetInt(kChecked, 0) == 1 || GameOptions::PlayerChoseQuality();
}

void AutoQualityCheck::Finish() {
  finished_ = true;
  engine::Prefs::SetInt(kChecked, 1);
}

void AutoQualityCheck::Update() {
  if (finished_) return;
  if (GameOptions::PlayerChoseQuality()) {
    // No preference is written here: the player's stored choice already ends the check in OnCreate
    // at the next drive.
    finished_ = true;  // the player's choice wins, now and later
    return;
  }
  // Real frame time: a paused drive still draws its frames.
  const float frame = engine::Time::unscaledDeltaTime();
  elapsed_ += frame;
  if (elapsed_ >= checkSeconds) {
    Finish();
    return;
  }
  if (elapsed_ < warmupSeconds) return;
  sampleSeconds_ += frame;
  if (++sampleCount_ < sampleFrames) return;
  const double average = sampleSeconds_ / sampleCount_;
  // Cleared after each full sample, so the next decision rests on frames drawn after this one.
  sampleSeconds_ = 0.0;
  sampleCount_ = 0;
  const int rate = GameOptions::targetFrameRate() > 0 ? GameOptions::targetFrameRate()
                   : engine::Platform::screen().refreshRate > 0
                       ? engine::Platform::screen().refreshRate
                       : 60;
  // With the default tolerance at 60 frames per second the limit is 1.15 / 60, about 19.2 ms.
  if (average <= tolerance / rate) return;
  if (!GameOptions::StepQualityDown()) {
    Finish();  // nothing lower to go to
    return;
  }
  ++steps_;
  std::array<char, 160> line{};
  std::snprintf(line.data(), line.size(),
                "Quality level %d: the first drive's frames took %.1f ms, over the display's "
                "%.1f ms",
                engine::Platform::qualityLevel(), average * 1000.0, 1000.0 / rate);
  engine::Log::Info(line.data());
}

}  // namespace game
