#include "content/gameplay/DayCycleSetup.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Light.h"
#include "engine/render/LightEnvironment.h"
#include "game/gameplay/DayCycle.h"

namespace content {

namespace {

using engine::Color;

// Hours, sky (zenith, horizon, ground) and the sun's tint and share of its noon intensity.
// From 8:00 to 16:00 it is the noon sky every scene had before the clock. The tint by night
// turns the sun's warm white into a cold moonlight.
std::vector<game::DayKey> DayKeys() {
  const engine::LightEnvironment::Sky noon;
  const Color night{0.02F, 0.035F, 0.10F, 1.0F};
  const Color nightHorizon{0.07F, 0.10F, 0.20F, 1.0F};
  const Color nightGround{0.05F, 0.05F, 0.06F, 1.0F};
  const Color moon{0.6F, 0.73F, 1.14F, 1.0F};
  const Color white = Color::White();
  const Color low{1.0F, 0.7F, 0.45F, 1.0F};
  return {
      {0.0F, night, nightHorizon, nightGround, moon, 0.22F},
      {5.0F, night, nightHorizon, nightGround, moon, 0.22F},
      {5.75F,
       {0.10F, 0.14F, 0.32F, 1.0F},
       {0.45F, 0.32F, 0.35F, 1.0F},
       {0.12F, 0.11F, 0.11F, 1.0F},
       moon,
       0.08F},
      {6.0F,
       {0.16F, 0.22F, 0.45F, 1.0F},
       {0.80F, 0.50F, 0.40F, 1.0F},
       {0.18F, 0.16F, 0.15F, 1.0F},
       low,
       0.0F},
      {6.5F,
       {0.22F, 0.36F, 0.66F, 1.0F},
       {0.98F, 0.66F, 0.45F, 1.0F},
       {0.26F, 0.23F, 0.21F, 1.0F},
       low,
       0.55F},
      {8.0F, noon.zenith, noon.horizon, noon.ground, white, 1.0F},
      {16.0F, noon.zenith, noon.horizon, noon.ground, white, 1.0F},
      {17.5F,
       {0.24F, 0.34F, 0.62F, 1.0F},
       {0.98F, 0.62F, 0.38F, 1.0F},
       {0.28F, 0.24F, 0.21F, 1.0F},
       low,
       0.55F},
      {18.0F,
       {0.16F, 0.18F, 0.40F, 1.0F},
       {0.85F, 0.42F, 0.30F, 1.0F},
       {0.20F, 0.18F, 0.17F, 1.0F},
       low,
       0.0F},
      {18.5F,
       {0.06F, 0.08F, 0.22F, 1.0F},
       {0.25F, 0.20F, 0.32F, 1.0F},
       {0.08F, 0.08F, 0.09F, 1.0F},
       moon,
       0.12F},
      {19.5F, night, nightHorizon, nightGround, moon, 0.22F},
  };
}

// "HH:MM" as hours, or a negative number when it is not a time of day.
float ParseClock(const std::string& text) {
  int h = -1;
  int m = -1;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%d:%d%c", &h, &m, &tail) != 2) return -1.0F;
  if (h < 0 || h > 23 || m < 0 || m > 59) return -1.0F;
  return static_cast<float>(h) + static_cast<float>(m) / 60.0F;
}

}  // namespace

game::DayCycle& BuildDayCycle(engine::Light& sun) {
  auto& cycle = engine::GameObject::Create("DayCycle").AddComponent<game::DayCycle>();
  cycle.sun.Reset(&sun);
  cycle.dayLength = 720.0F;  // 12 minutes a day: dusk comes about 3 minutes into a drive
  cycle.hour = 12.0F;
  cycle.ambientFloor = Color{0.17F, 0.19F, 0.29F, 1.0F};  // a night you can still drive in
  cycle.keys = DayKeys();
  cycle.SetMode(game::DayCycle::StoredMode());
  if (const char* fixed = std::getenv("CORVANTEL_TIME_OF_DAY")) {
    const float hour = ParseClock(fixed);
    if (hour < 0.0F) {
      engine::Log::Warning(std::string("CORVANTEL_TIME_OF_DAY \"") + fixed +
                           "\" is not a time of day (HH:MM); the clock keeps its mode");
    } else {
      cycle.SetMode(game::DayMode::kCycle);
      cycle.hour = hour;
      cycle.paused = true;
      cycle.Apply();
    }
  }
  return cycle;
}

}  // namespace content
