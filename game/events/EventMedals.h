#pragma once

#include <string>

namespace game {

enum class Medal { kNone = 0, kBronze = 1, kSilver = 2, kGold = 3 };

// What an event's result earns: three thresholds in the result's own unit (points for a drift
// zone, seconds for a race or a delivery) and the coins each medal pays.
struct EventMedals {
  float bronze = 0.0F;         // result needed for bronze
  float silver = 0.0F;         // … for silver
  float gold = 0.0F;           // … for gold
  int bronzeCoins = 0;         // paid for bronze
  int silverCoins = 0;         // … silver
  int goldCoins = 0;           // … gold
  bool higherIsBetter = true;  // points: more is better; times: less is better

  // The best medal `result` reaches; reaching a threshold exactly earns it.
  Medal MedalFor(float result) const;
  // The coins `medal` pays (none for no medal).
  int Coins(Medal medal) const;
};

// "Ouro", "Prata", "Bronze" or "Sem medalha".
std::string MedalName(Medal medal);

}  // namespace game
