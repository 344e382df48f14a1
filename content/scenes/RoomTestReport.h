#pragma once

#include "engine/core/Component.h"

namespace content {

// Writes the room's objects and where they are to the log once a second, so a run without a
// window shows what it sees: "room object ID local|remote X Y Z".
class RoomTestReport : public engine::Component {
 public:
  float period = 1.0F;  // seconds

 protected:
  void Start() override;

 private:
  void Report() const;
};

}  // namespace content
