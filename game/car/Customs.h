#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Color.h"
#include "game/car/CustomCarController.h"
#include "game/car/MechanicParts.h"
#include "game/car/PaintPart.h"
#include "game/car/WheelManager.h"
#include "game/data/CustomsItems.h"
#include "game/data/DriveMode.h"
#include "kit/DamageController.h"

namespace game {

// Dresses and tunes a car model from its customisation record: loads the model's file
// "Z_" + id when the car starts, applies the record 0.2 s later (tiers into the controller,
// paint and window colours, wheel look, suspension and drive mode), and writes it back for
// the paint shop. The file's colours already go on when the car is built, so no frame shows
// the model's configured paint before the player's. Also hands the car's collisions to the
// score system.
class Customs : public engine::Component {
 public:
  static constexpr float kApplyDelay = 0.2F;  // s from loading to applying

 private:
  std::string id_;  // model identifier; "0": the model never loads a saved record

 public:
  bool isControlable = false;                    // editor value; nothing reads it
  engine::Ref<CustomCarController> car;          // takes the mechanical configurations
  engine::Ref<kit::DamageController> carDamage;  // source of the collision signal
  engine::Ref<WheelManager> wheelManager;        // wheel look, suspension, drive mode
  CustomsItems items;                            // the record applied to this car
  std::vector<PaintPart> chassis;                // slots that take the body paint
  std::vector<PaintPart> windows;                // slots that take the window colour

 private:
  std::string _savetag;  // NOLINT(readability-identifier-naming) "Z_" + id once started

 public:
  engine::Ref<engine::GameObject> probeRoot;  // authoring aid; nothing reads it
  std::shared_ptr<MechanicParts> mechanics;   // the tier catalog
  // Every collision of the car with its impact speed (m/s, the relative speed at first contact),
  // after the score system has heard of it: what a delivery loses a parcel to.
  engine::Event<float> onCrash;

  const std::string& id() const { return id_; }
  void SetId(std::string id) { id_ = std::move(id); }
  const std::string& savetag() const { return _savetag; }

  // Reads the model's file into `items` (unless id is "0", the car has not started, or there
  // is no file) and schedules ApplyCustoms 0.2 s later in every case. A file that cannot be
  // read throws after the scheduling and leaves `items` as it was.
  void LoadCustoms();
  // Applies `items` in fourteen steps; a bad tier index throws and stops at that step.
  void ApplyCustoms();
  // Writes `items` (after taking `newItems`) to the model's file.
  void SaveCustoms();
  void SaveCustoms(const CustomsItems& newItems);

  // Tier `part` of the catalog; an index outside its list throws std::out_of_range.
  void SetEngineType(int part);
  void SetTransmission(int part);
  void SetSteer(int part);
  void SetWheel(int part);
  void SetTires(int part);
  void SetDriveMode(DriveMode mode);
  void SetPaintColor(engine::Color c);
  void SetWindowColor(engine::Color c);
  void SetWheelColor(engine::Color c);
  void SetWheelMetalness(float f);
  void SetWheelModel(int i);
  void SetWheelSize(float f);
  void SetWheelSuspension(float f);

 protected:
  void OnCreate() override;
  void Start() override;

 private:
  // Puts the saved colours of the model's file on the car (nothing when there is none or it
  // cannot be read: the start step reads it again and reports that).
  void WearSavedColours();
  CustomCarController& Car() const;
  WheelManager& Manager() const;
  const MechanicParts& Catalog() const;
  kit::Wheel& WheelAt(std::size_t index) const;
  std::string FileName() const;
};

}  // namespace game
