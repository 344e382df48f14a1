#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

// A room picked by name that would not take the player (full, or gone since the list was
// read): says so for a while and drops the drive's room part, so the drive goes on offline.
// Watches the scene's room client.
class RoomRefusedNotice : public engine::Component {
 public:
  engine::Ref<engine::Text> label;        // the notice
  engine::Ref<engine::GameObject> panel;  // what holds it, shown for `noticeSeconds`
  std::vector<engine::Ref<engine::GameObject>> roomParts;  // destroyed when refused
  float noticeSeconds = 4.0F;                              // s the notice shows

  // "Sala NAME cheia: dirigindo offline" (the name alone when it starts with "Sala "), as the
  // menu says it for a room it lists as full.
  static std::string Notice(const std::string& room);

 protected:
  void Update() override;

 private:
  float shownFor_ = -1.0F;  // s; negative while no refusal came
};

}  // namespace game
