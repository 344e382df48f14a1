/*
 * Runs a 24-hour clock and turns its hour into light. Advance and SetMode both end in Apply, which
 * blends the neighbouring keys and writes the directional light and the shared environment. The
 * light's values are derived from a pose, colour and intensity caught once, before the first
 * write, so nothing accumulates from frame to frame. OnDestroy resets the environment if there
 * still is one.
 */
#include "game/gameplay/DayCycle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/LightEnvironment.h"

namespace game {

namespace {

constexpr float kDay = 24.0F;

// fmod keeps the sign of its input, so -1 stays -1 and needs a day added to become 23.
float Wrap(float hour) {
  float h = std::fmod(hour, kDay);
  if (h < 0.0F) h += kDay;
  return h;
}

// Signed degrees in -180..180.
float Signed(float degrees) {
  return degrees > 180.0F ? degrees - 360.0F : degrees;
}

engine::Color Max(engine::Color a, engine::Color b) {
  return {std::max(a.r, b.r), std::max(a.g, b.g), std::max(a.b, b.b), 1.0F};
}

}  // namespace

DayMode DayCycle::StoredMode() {
  const int stored = engine::Prefs::GetInt(kModeKey, static_cast<int>(DayMode::kCycle));
  if (stored < 0 || stored > 2) return DayMode::kCycle;
  return static_cast<DayMode>(stored);
}

void DayCycle::StoreMode(DayMode mode) {
  engine::Prefs::SetInt(kModeKey, static_cast<int>(mode));
}

// Cycle mode leaves the hour alone, so the clock runs on from where it was held. The choice is not
// stored here; that is StoreMode's part.
void DayCycle::SetMode(DayMode next) {
  mode = next;
  if (mode == DayMode::kDay) hour = dayHour;
  if (mode == DayMode::kNight) hour = nightHour;
  Apply();
}

std::string DayCycle::ClockText() const {
  return ClockText(hour);
}

std::string DayCycle::ClockText(float atHour) {
  // The modulo catches a tiny negative hour, which Wrap can round up to exactly 24: 1440 minutes
  // then read 00:00.
  const int minutes = static_cast<int>(std::floor(Wrap(atHour) * 60.0F)) % (24 * 60);
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
  return text;
}

bool DayCycle::LightsOnAt(float atHour) const {
  const float h = Wrap(atHour);
  // A lit span across midnight needs either test, not both: with 18.25 and 5.75, hour 23 passes
  // the first, 3 the second and 12 neither.
  if (lightsOnHour > lightsOffHour) return h >= lightsOnHour || h < lightsOffHour;
  return h >= lightsOnHour && h < lightsOffHour;
}

float DayCycle::SunElevationAt(float atHour) const {
  const float h = Wrap(atHour);
  const float dayHours = std::max(sunsetHour - sunriseHour, 0.01F);
  const float pi = std::numbers::pi_v<float>;
  if (h >= sunriseHour && h <= sunsetHour) {
    return noonPitch_ * std::sin(pi * (h - sunriseHour) / dayHours);
  }
  // Wrapping counts the hours since sunset across midnight: with sunset at 18, hour 3 gives -15,
  // which becomes 9.
  const float intoNight = Wrap(h - sunsetHour);
  return -noonPitch_ * std::sin(pi * intoNight / std::max(kDay - dayHours, 0.01F));
}

engine::Quaternion DayCycle::LightRotationAt(float atHour) const {
  const float elevation = SunElevationAt(atHour);
  if (elevation > 0.0F) {
    // A sun just over the horizon still lights from a little above it, so a face keeps
    // a shading instead of flickering as the light grazes it.
    return engine::Quaternion::Euler(std::max(elevation, 3.0F),
                                     noonYaw_ + (Wrap(atHour) - 12.0F) * 15.0F, 0.0F);
  }
  return engine::Quaternion::Euler(moonPitch, noonYaw_ + 150.0F, 0.0F);
}

DayKey DayCycle::KeyAt(float atHour) const {
  if (keys.empty()) return DayKey{};
  if (keys.size() == 1) return keys.front();
  const float h = Wrap(atHour);
  // The last key before h (the day's last when h is before the first key) and the next after.
  std::size_t next = 0;
  // Relies on the keys being sorted by hour; next ends as the index of the first key later than h,
  // or as the size when there is none.
  while (next < keys.size() && keys[next].hour <= h)
    ++next;
  const DayKey& a = next == 0 ? keys.back() : keys[next - 1];
  const DayKey& b = next == keys.size() ? keys.front() : keys[next];
  float span = b.hour - a.hour;
  float into = h - a.hour;
  // A pair spanning midnight gives negative differences. Between keys at 22 and 4, hour 1 has span
  // -18, corrected to 6, and into -21, corrected to 3, so t is 0.5.
  if (span <= 0.0F) span += kDay;
  if (into < 0.0F) into += kDay;
  const float t = span > 0.0F ? std::clamp(into / span, 0.0F, 1.0F) : 0.0F;
  DayKey out;
  out.hour = h;
  out.zenith = engine::Color::Lerp(a.zenith, b.zenith, t);
  out.horizon = engine::Color::Lerp(a.horizon, b.horizon, t);
  out.ground = engine::Color::Lerp(a.ground, b.ground, t);
  out.sunTint = engine::Color::Lerp(a.sunTint, b.sunTint, t);
  out.sunScale = a.sunScale + (b.sunScale - a.sunScale) * t;
  return out;
}

void DayCycle::Advance(float seconds) {
  if (mode == DayMode::kCycle && !paused && dayLength > 0.0F && seconds > 0.0F) {
    // At a dayLength of 720, 30 seconds move the clock one hour.
    hour = Wrap(hour + seconds * kDay / dayLength);
  }
  Apply();
}

void DayCycle::CaptureNoon() {
  engine::Light* light = sun.Get();
  if (light == nullptr || captured_) return;
  const engine::Vector3 angles = light->transform().rotation().eulerAngles();
  // The pitch is the amplitude of the elevation curve, so it must stay positive or day and night
  // would swap; 350 degrees reads as -10 and becomes 1.
  noonPitch_ = std::clamp(Signed(angles.x), 1.0F, 90.0F);
  noonYaw_ = angles.y;
  noonColor_ = light->color;
  noonIntensity_ = light->intensity;
  captured_ = true;
}

void DayCycle::Apply() {
  // Must come before the light is written, or the tinted colour and turned pose would be taken for
  // noon. Without a sun nothing is captured, and a later call tries again.
  CaptureNoon();
  const DayKey key = KeyAt(hour);
  if (engine::Light* light = sun.Get()) {
    light->transform().SetRotation(LightRotationAt(hour));
    engine::Color c = noonColor_ * key.sunTint;
    // The product also multiplies alpha, so the noon alpha is put back.
    c.a = noonColor_.a;
    light->color = c;
    light->intensity = noonIntensity_ * key.sunScale;
  }
  if (keys.empty()) return;  // nothing tuned: the noon default sky stays
  engine::LightEnvironment& environment = engine::LightEnvironment::Current();
  environment.sky.zenith = key.zenith;
  environment.sky.horizon = key.horizon;
  environment.sky.ground = key.ground;
  environment.sky.ambientUp = Max(engine::LightEnvironment::Soften(key.zenith), ambientFloor);
  environment.sky.ambientDown =
      Max(engine::LightEnvironment::Soften(key.ground), ambientFloor * 0.6F);
  environment.nightLights = LightsOnAt(hour);
}

void DayCycle::Start() {
  Apply();
}

void DayCycle::Update() {
  Advance(engine::Time::deltaTime());
}

void DayCycle::OnDestroy() {
  SingleInstance<DayCycle>::OnDestroy();
  // The next scene (the menu) has no clock: it gets the noon sky back.
  if (engine::LightEnvironment* environment = engine::LightEnvironment::Find()) {
    environment->Reset();
  }
}

}  // namespace game
