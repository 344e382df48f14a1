#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "kit/SingleInstance.h"

namespace engine {
class CanvasGroup;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine
namespace kit {
class PlayerInitializer;
class VehicleController;
}  // namespace kit

namespace game {

class AnimatedCoinsUI;
class PursuitDriver;
class ScoreSystem;

// How a police chase ends. The wanted level rises with crashes and with speeding near the
// police. Standing still beside a pursuing police car for `bustTime` is an arrest ("Preso!"):
// the unbanked score is lost, the police back off and the car is put down at the nearest
// spawn point clear of them. Unseen by every police car for `escapeTime` is an escape
// ("Escapou!"): a bonus per wanted star through the coin counter, and the police back off.
// While the car stands pinned by a police car the score system scores nothing.
class WantedLevel : public kit::SingleInstance<WantedLevel> {
 public:
  std::vector<engine::Ref<PursuitDriver>> police;           // every police driver of the scene
  std::vector<engine::Ref<engine::Transform>> spawns;       // where an arrested car is put down
  std::vector<engine::Ref<kit::PlayerInitializer>> retell;  // told of the car again after that
  engine::Ref<AnimatedCoinsUI> coins;                       // pays the escape bonus
  engine::Ref<engine::CanvasGroup> resultGroup;             // the "Preso!" / "Escapou!" panel
  engine::Ref<engine::Text> resultText;                     // its text
  engine::Ref<engine::GameObject> meter;                    // shown while an arrest is coming
  engine::Ref<engine::Image> meterFill;                     // filled with the arrest's progress
  engine::Ref<engine::Text> starsLabel;                     // the wanted stars
  int sightMask = 0;             // layers that hide the car from a police car
  float bustSpeed = 5.0F;        // km/h under which the car stands
  float bustDistance = 8.5F;     // m from a police car's centre (they halt at 7)
  float bustTime = 3.0F;         // s standing beside the police before the arrest
  float escapeTime = 20.0F;      // s unseen before the escape
  float nearSight = 30.0F;       // m within which a police car sees the car through anything
  float sightRange = 150.0F;     // m a police car sees along a clear line
  float speedingLimit = 100.0F;  // km/h, faster near the police raises the wanted level
  float policeNear = 60.0F;      // m that counts as near the police
  float starPerSpeeding = 4.0F;  // s of speeding near the police for one star
  int maxLevel = 5;
  int escapeBonus = 250;       // coins per wanted star on an escape
  float backOffTime = 15.0F;   // s the police notice nothing after a chase ends
  float respawnClear = 60.0F;  // m an arrested car's new place keeps from every police car
  float resultSeconds = 3.0F;  // s the result panel stays

  int level() const { return level_; }
  // s the car has stood beside the police (0 when it is not).
  float arrest() const { return arrest_; }
  // s since a police car last saw the car, counted while a chase is on.
  float unseen() const { return unseen_; }
  int busted() const { return busted_; }
  int escaped() const { return escaped_; }
  // Coins paid for escapes since the scene started.
  int bonusPaid() const { return bonusPaid_; }
  // Whether some police car is pursuing.
  bool ChaseOn() const;
  // The player's car hit something.
  void OnCrash();

 protected:
  void Update() override;

 private:
  void Bust(kit::VehicleController& car);
  void Escape();
  void BackOffAll();
  void ShowResult(const std::string& text);
  void Raise(int stars);
  bool SeenBy(const PursuitDriver& driver, const kit::VehicleController& car) const;
  void WatchCrashes(kit::VehicleController& car);

  int level_ = 0;
  float arrest_ = 0.0F;      // s
  float unseen_ = 0.0F;      // s
  float speeding_ = 0.0F;    // s of speeding near the police towards the next star
  float lastCrash_ = -1e9F;  // game time, s
  int busted_ = 0;
  int escaped_ = 0;
  int bonusPaid_ = 0;
  bool chase_ = false;
};

}  // namespace game
