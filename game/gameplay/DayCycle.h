#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Quaternion.h"
#include "kit/SingleInstance.h"

namespace engine {
class Light;
}

namespace game {

// What the options' "Dia", "Noite" and "Ciclo" choose: the clock held at noon, held at night,
// or running.
enum class DayMode { kDay = 0, kNight = 1, kCycle = 2 };

// The sky and the sun at one hour of the day; the cycle blends between neighbouring keys.
struct DayKey {
  float hour = 12.0F;  // 0..24
  engine::Color zenith = engine::Color::White();
  engine::Color horizon = engine::Color::White();
  engine::Color ground = engine::Color::Gray();
  engine::Color sunTint = engine::Color::White();  // times the sun's own colour
  float sunScale = 1.0F;                           // times the sun's own intensity
};

// The game clock of a drive: it runs on simulation time (a paused game, time scale 0, holds
// it), so a scripted drive meets dusk at the same frame on every machine. Each frame it turns
// the scene's directional light (the sun by day, the moon by night) and writes the sky, the
// ambient light and the night-lights switch into engine::LightEnvironment; the sun keeps the
// pose, colour and intensity it was given at noon. Its keys and hours are scene tuning.
class DayCycle : public kit::SingleInstance<DayCycle> {
 public:
  engine::Ref<engine::Light> sun;  // the scene's directional light
  float dayLength = 720.0F;        // simulation seconds a 24 h day lasts
  float hour = 12.0F;              // the clock, 0..24
  bool paused = false;             // holds the clock in the "Ciclo" mode too
  DayMode mode = DayMode::kCycle;
  float dayHour = 12.0F;        // where "Dia" holds the clock
  float nightHour = 23.0F;      // where "Noite" holds it
  float sunriseHour = 6.0F;     // the sun on the horizon, rising
  float sunsetHour = 18.0F;     // and setting
  float lightsOnHour = 18.25F;  // lamps and car lights on (dusk)
  float lightsOffHour = 5.75F;  // and off (dawn)
  float moonPitch = 55.0F;      // degrees below the horizontal the moonlight falls
  engine::Color ambientFloor{0.0F, 0.0F, 0.0F, 1.0F};  // least ambient light, for the night
  std::vector<DayKey> keys;                            // by increasing hour

  static constexpr const char* kModeKey = "time_of_day";  // preference: 0 Dia, 1 Noite, 2 Ciclo
  // The stored choice ("Ciclo" when none).
  static DayMode StoredMode();
  static void StoreMode(DayMode mode);

  // Holds the clock at dayHour or nightHour, or lets it run from where it is.
  void SetMode(DayMode next);
  // "HH:MM" of the clock.
  std::string ClockText() const;
  static std::string ClockText(float hour);

  // True from lightsOnHour round midnight to lightsOffHour.
  bool LightsOnAt(float atHour) const;
  // Degrees of the sun above the horizon: 0 at sunrise and sunset, the noon pose's pitch at the
  // middle of the day, below 0 at night.
  float SunElevationAt(float atHour) const;
  // The directional light's rotation at `atHour`: the sun moving 15° of heading an hour
  // from its noon pose by day, the moon's fixed pose by night.
  engine::Quaternion LightRotationAt(float atHour) const;
  // The keys blended at `atHour` (wrapping round midnight); a default key without keys.
  DayKey KeyAt(float atHour) const;

  // Moves the clock by `seconds` of simulation time, unless held, and applies it.
  void Advance(float seconds);
  // Writes the clock's light into the sun and engine::LightEnvironment.
  void Apply();

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void CaptureNoon();
  bool captured_ = false;
  float noonPitch_ = 50.0F;  // degrees
  float noonYaw_ = 0.0F;     // degrees
  engine::Color noonColor_ = engine::Color::White();
  float noonIntensity_ = 1.0F;
};

}  // namespace game
