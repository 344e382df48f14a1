#pragma once

#include "engine/core/Component.h"

namespace content::menu {

// Writes the wallet to the log whenever it changes, so a run's log tells what the player was
// paid and charged (the scripted walkthrough reads it).
class WalletLog : public engine::Component {
 protected:
  void Start() override;
  void Update() override;

 private:
  int coins_ = 0;
  int ruby_ = 0;
};

}  // namespace content::menu
