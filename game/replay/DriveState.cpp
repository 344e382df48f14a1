/*
 * Describes the state of a drive as text lines and hashes those lines. Lines gathers the player,
 * police, traffic, score and wanted state in a fixed order, leaving out a part whose object or
 * system is absent. Hash is built from Lines alone, so a change to the wording, order or rounding
 * of a line changes the hash too.
 */
#include "game/replay/DriveState.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Objects.h"
#include "engine/core/StateHash.h"
#include "engine/core/Transform.h"
#include "game/gameplay/PursuitAIControl.h"
#include "game/gameplay/ScoreSystem.h"
#include "game/gameplay/TargetManager.h"
#include "game/gameplay/WantedLevel.h"
#include "game/traffic/TrafficCar.h"
#include "kit/VehicleController.h"

namespace game {

namespace {

// 12.34 becomes 12.3: multiplied to 123.4, rounded to 123, divided back.
float Decimetres(float metres) {
  return std::round(metres * 10.0F) / 10.0F;
}

// Gives text such as "police 12.3 0.5 -40.2".
std::string Where(const char* what, const engine::Transform& transform) {
  const engine::Vector3 p = transform.position();
  char text[96];
  std::snprintf(text, sizeof text, "%s %.1f %.1f %.1f", what, Decimetres(p.x), Decimetres(p.y),
                Decimetres(p.z));
  return text;
}

}  // namespace

std::vector<std::string> DriveState::Lines() {
  std::vector<std::string> lines;
  TargetManager* targets = TargetManager::instance();
  if (targets != nullptr && targets->target.Get() != nullptr) {
    lines.push_back(Where("player", targets->target->transform()));
  }
  // Found in creation order, which a replay repeats.
  for (const PursuitAIControl* cop : engine::FindObjectsOfType<PursuitAIControl>()) {
    lines.push_back(Where("police", cop->transform()));
  }
  for (const TrafficCar* car : engine::FindObjectsOfType<TrafficCar>()) {
    lines.push_back(Where("traffic", car->transform()));
  }
  if (ScoreSystem* score = ScoreSystem::instance()) {
    char text[64];
    // Floored first because %.0f rounds to nearest: 99.7 must read 99, the whole points reached,
    // not 100.
    std::snprintf(text, sizeof text, "score %.0f", std::floor(score->score()));
    lines.emplace_back(text);
  }
  if (WantedLevel* wanted = WantedLevel::instance()) {
    lines.push_back("wanted " + std::to_string(wanted->level()) + " busted " +
                    std::to_string(wanted->busted()) + " escaped " +
                    std::to_string(wanted->escaped()));
  }
  return lines;
}

std::uint64_t DriveState::Hash() {
  engine::StateHash hash;
  for (const std::string& line : Lines())
    hash.Add(line);
  return hash.value();
}

}  // namespace game
