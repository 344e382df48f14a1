/*
 * Dresses a car from its saved record in two passes. At creation the saved colours alone go on
 * from a temporary copy; at start the full record is read into `items`, and a delayed call applies
 * it through the same setters the shop uses. Mechanical tiers are looked up in the shared catalog
 * and placed in the controller or its wheels, which need the closing reload to take effect, while
 * the wheel look goes through the wheel manager. The setters change the car but not `items`, so
 * saving writes whatever the record holds.
 */
#include "game/car/Customs.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "game/data/Files.h"
#include "game/gameplay/ScoreSystem.h"

namespace game {

namespace {

constexpr std::string_view kColorProperty = "_Color";

// Bounds-checked lookup that refuses a bad index instead of clamping it as the catalog's own
// getters do. With three entries, 0 to 2 pass, while 3 throws "Engine tier 3 is outside the
// catalog's 3 entries" for `what` = "Engine".
template <class T>
const T& Tier(const std::vector<T>& list, int part, const char* what) {
  if (part < 0 || static_cast<std::size_t>(part) >= list.size()) {
    throw std::out_of_range(std::string(what) + " tier " + std::to_string(part) +
                            " is outside the catalog's " + std::to_string(list.size()) +
                            " entries");
  }
  return list[static_cast<std::size_t>(part)];
}

}  // namespace

void Customs::OnCreate() {
  WearSavedColours();
}

// Reads into a local record, so `items` keeps its configured values until LoadCustoms. The tag is
// built here because `_savetag` is not set before Start.
void Customs::WearSavedColours() {
  if (id_.empty() || id_ == "0") return;
  const std::string file = "Z_" + id_;
  try {
    if (!Files::Exits(file)) return;
    const CustomsItems saved = Files::ReadFile<CustomsItems>(file);
    SetPaintColor(saved.colors.paint);
    SetWindowColor(saved.colors.windows);
    // Tested directly rather than through Manager(), which would throw: a car without a wheel
    // manager still gets its body and window colours.
    if (WheelManager* wheels = wheelManager.Get()) {
      wheels->SetColor(saved.colors.wheels);
      wheels->SetMetalness(saved.colors.wheelMetalness);
    }
  } catch (const std::exception&) {
    // Left as configured; the start step's load reports the file.
  }
}

void Customs::Start() {
  _savetag = "Z_" + id_;
  // A damaged file must not cost the score its crash signal: connect first, then report.
  std::exception_ptr error;
  try {
    LoadCustoms();
  } catch (...) {
    error = std::current_exception();
  }
  if (carDamage) {
    // The callback holds a Ref and looks it up on each collision, so the score still hears of a
    // crash when this component is gone and only onCrash is skipped.
    const engine::Ref<Customs> self(*this);
    carDamage->collisionCallback = [self](const engine::Collision& collision) {
      if (ScoreSystem* score = ScoreSystem::instance()) score->Crash(false);
      if (const Customs* customs = self.Get())
        customs->onCrash.Invoke(collision.relativeVelocity.magnitude());
    };
  }
  if (error) std::rethrow_exception(error);
}

void Customs::LoadCustoms() {
  std::exception_ptr error;
  // Before the start step the tag is empty, and "" would name the data directory itself.
  if (id_ != "0" && !_savetag.empty() && Files::Exits(_savetag)) {
    try {
      // The assignment happens only after the read has returned, so a failed read leaves the
      // previous record whole for the scheduled apply.
      items = Files::ReadFile<CustomsItems>(_savetag);
    } catch (const std::exception& e) {
      error = std::make_exception_ptr(
          std::runtime_error("Customisation file " + _savetag + " could not be read: " + e.what()));
    }
  }
  Invoke(
      "ApplyCustoms", [this] { ApplyCustoms(); }, kApplyDelay);
  if (error) std::rethrow_exception(error);
}

// A throw at any step also skips the closing Reload, so configurations swapped by the earlier
// steps are then in place without the controller having been set up again.
void Customs::ApplyCustoms() {
  SetEngineType(items.mechanics.engine);
  SetTransmission(items.mechanics.transmission);
  SetSteer(items.mechanics.steer);
  SetWheel(items.mechanics.wheels);
  SetTires(items.mechanics.tires);
  // After the wheel set-up: the drive mode has the last word on which wheels are driven.
  Manager().SetDriveMode(items.driveMode);
  SetPaintColor(items.colors.paint);
  SetWindowColor(items.colors.windows);
  Manager().SetColor(items.colors.wheels);
  // Metalness before the model: a model switch keeps the colour, not the metalness.
  Manager().SetMetalness(items.colors.wheelMetalness);
  Manager().SetModel(items.adjusts.wheels);
  Manager().SetSize(items.adjusts.wheelSize);
  // Follows SetWheel because that step rewrites each collider's centre, mass and spring from the
  // tier; the record's own travel goes on top.
  Manager().SetSuspension(items.adjusts.wheelSuspension);
  Car().Reload();
}

std::string Customs::FileName() const {
  // Saving before the start step still goes to the model's own file.
  return _savetag.empty() ? "Z_" + id_ : _savetag;
}

void Customs::SaveCustoms() {
  Files::WriteFile(FileName(), items);
}

// Replaces the record before writing it; the car's look and tuning stay as they are until the
// setters or ApplyCustoms run.
void Customs::SaveCustoms(const CustomsItems& newItems) {
  items = newItems;
  SaveCustoms();
}

void Customs::SetEngineType(int part) {
  const CarEngine& tier = Tier(Catalog().engines, part, "Engine");
  CustomCarController& controller = Car();
  // The controller gets the catalog's own configuration object, which is why the boost and turbo
  // writes below reach other cars.
  controller.engineConfig = tier.content;
  if (controller.centerOfMass) controller.centerOfMass->SetLocalPosition(tier.centerOfMass);
  // Shared configuration: the switches hold for every car on this tier.
  if (tier.content) {
    tier.content->boost = items.improvements.boost;
    tier.content->turbo = items.improvements.turbo;
  }
}

void Customs::SetTransmission(int part) {
  Car().gearboxConfig = Tier(Catalog().transmissions, part, "Transmission").content;
}

void Customs::SetSteer(int part) {
  Car().steerConfig = Tier(Catalog().steers, part, "Steer").content;
}

// The size is checked before the first wheel is written, so a set-up of six for a four-wheeled car
// changes nothing. A shorter set-up leaves the remaining wheels as they were.
void Customs::SetWheel(int part) {
  const std::vector<WheelData>& set = Tier(Catalog().wheels, part, "Wheel").content;
  if (set.size() > Car().wheels.size()) {
    throw std::out_of_range("Wheel set-up " + std::to_string(part) + " has " +
                            std::to_string(set.size()) + " wheels, the car " +
                            std::to_string(Car().wheels.size()));
  }
  for (std::size_t i = 0; i < set.size(); ++i)
    set[i].FeedWheel(WheelAt(i));
}

// Relies on the wheel order front, front, rear, rear. A car with three wheels throws at index 3,
// after the first three have their new tyres.
void Customs::SetTires(int part) {
  const CarTire& tier = Tier(Catalog().tires, part, "Tire");
  tier.frontTire.ApplyTo(WheelAt(0));
  tier.frontTire.ApplyTo(WheelAt(1));
  tier.backTire.ApplyTo(WheelAt(2));
  tier.backTire.ApplyTo(WheelAt(3));
}

// Sets flags that the controller reads when it initialises, so a change made outside ApplyCustoms
// needs a Reload of the car to reach the drivetrain.
void Customs::SetDriveMode(DriveMode mode) {
  Manager().SetDriveMode(mode);
}

void Customs::SetPaintColor(engine::Color c) {
  for (const PaintPart& part : chassis)
    part.SetColor(c, kColorProperty);
}

void Customs::SetWindowColor(engine::Color c) {
  for (const PaintPart& part : windows)
    part.SetColor(c, kColorProperty);
}

void Customs::SetWheelColor(engine::Color c) {
  Manager().SetColor(c);
}
void Customs::SetWheelMetalness(float f) {
  Manager().SetMetalness(f);
}
void Customs::SetWheelModel(int i) {
  Manager().SetModel(i);
}
void Customs::SetWheelSize(float f) {
  Manager().SetSize(f);
}
void Customs::SetWheelSuspension(float f) {
  Manager().SetSuspension(f);
}

CustomCarController& Customs::Car() const {
  if (!car) throw std::logic_error("Customs of " + gameObject().name + " has no car controller");
  return *car;
}

WheelManager& Customs::Manager() const {
  if (!wheelManager) {
    throw std::logic_error("Customs of " + gameObject().name + " has no wheel manager");
  }
  return *wheelManager;
}

const MechanicParts& Customs::Catalog() const {
  if (!mechanics) throw std::logic_error("Customs of " + gameObject().name + " has no catalog");
  return *mechanics;
}

// An index past the list and an empty entry inside it end in the same exception, so callers can
// use the reference without a null check.
kit::Wheel& Customs::WheelAt(std::size_t index) const {
  const CustomCarController& controller = Car();
  kit::Wheel* wheel = index < controller.wheels.size() ? controller.wheels[index].Get() : nullptr;
  if (wheel == nullptr) {
    throw std::out_of_range("The car " + gameObject().name + " has no wheel " +
                            std::to_string(index));
  }
  return *wheel;
}

}  // namespace game
