/*
 * Ranks a result against three thresholds, then maps the medal to its coins and its display name.
 */
#include "game/events/EventMedals.h"

namespace game {

Medal EventMedals::MedalFor(float result) const {
  const auto reaches = [this, result](float threshold) {
    return higherIsBetter ? result >= threshold : result <= threshold;
  };
  // Tested from best to worst, so the first hit is the highest medal. With lower-is-better times
  // of 60, 70 and 80 for gold, silver and bronze, 65 misses gold and earns silver.
  if (reaches(gold)) return Medal::kGold;
  if (reaches(silver)) return Medal::kSilver;
  if (reaches(bronze)) return Medal::kBronze;
  return Medal::kNone;
}

int EventMedals::Coins(Medal medal) const {
  switch (medal) {
    case Medal::kGold:
      return goldCoins;
    case Medal::kSilver:
      return silverCoins;
    case Medal::kBronze:
      return bronzeCoins;
    case Medal::kNone:
      break;
  }
  return 0;
}

std::string MedalName(Medal medal) {
  switch (medal) {
    case Medal::kGold:
      return "Ouro";
    case Medal::kSilver:
      return "Prata";
    case Medal::kBronze:
      return "Bronze";
    case Medal::kNone:
      break;
  }
  return "Sem medalha";
}

}  // namespace game
