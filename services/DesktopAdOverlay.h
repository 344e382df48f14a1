#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace engine {
class GameObject;
}

namespace services {

// The desktop stand-in's full-screen ad: a dark cover with a title, a close button and, for
// rewarded kinds, a countdown after which the reward is earned. It survives scene changes so
// its close is always reported.
class DesktopAdOverlay : public engine::Component {
 public:
  static constexpr int kSortOrder = 1000;  // over the loading screen and every menu
  static constexpr const char* kTitle = "Publicidade";
  static constexpr const char* kClose = "Fechar";

  double rewardSeconds = 0.0;  // 0: no reward
  std::function<void()> onReward;
  std::function<void()> onClosed;
  engine::Ref<engine::Text> countdown;

  // Builds the overlay in the active scene.
  static DesktopAdOverlay& Create(const std::string& kind, double rewardSeconds,
                                  std::function<void()> onReward, std::function<void()> onClosed);
  // The close button.
  void Close();
  bool rewarded() const { return rewarded_; }
  static std::string CountdownText(double remainingSeconds);
  // Overlays on screen now: what the player taps while one is up lands on the ad.
  static int shownCount() { return shown_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  double elapsed_ = 0.0;
  bool rewarded_ = false;
  bool closed_ = false;
  inline static int shown_ = 0;  // main thread only
};

}  // namespace services
