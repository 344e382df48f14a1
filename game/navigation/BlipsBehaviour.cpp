#include "game/navigation/BlipsBehaviour.h"

#include "game/ads/Monetise.h"

namespace game {

void BlipsBehaviour::Enter(bool enter) {
  // No wrapper when the build has no interstitial unit: then there is simply no ad.
  if (m_Interstitial* ad = Monetise::intersticial.get()) {
    if (enter) {
      ad->Load(false);
    } else {
      ad->Show();
    }
  }
  if (engine::GameObject* canvas = actionCanvas.Get()) canvas->SetActive(!enter);
  if (engine::GameObject* canvas = gameplayCanvas.Get()) canvas->SetActive(!enter);
}

}  // namespace game
