#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace game {

class CityEvent;
class LeaderboardPanel;
struct EventOutcome;

// The events' HUD: while a run lasts, its name, a clock counting down and its progress; at
// its end the result panel (result, medal, best) with "Tentar de novo" and "Fechar".
class EventHud : public engine::Component {
 public:
  engine::Ref<engine::GameObject> runPanel;     // shown while a run lasts
  engine::Ref<engine::Text> runTitle;           // the event's name
  engine::Ref<engine::Text> timer;              // time left, m:ss.d
  engine::Ref<engine::Text> progress;           // gates, parcels, points
  engine::Ref<engine::GameObject> resultPanel;  // shown after a run
  engine::Ref<engine::Text> resultTitle;        // the event's name
  engine::Ref<engine::Text> resultText;         // the result, or "Tempo esgotado"
  engine::Ref<engine::Text> detailText;         // missed gates, lost parcels
  engine::Ref<engine::Text> medalText;          // the medal's name and its coins
  engine::Ref<engine::Image> medalBadge;        // in the medal's colour
  engine::Ref<engine::Text> bestText;           // the player's best
  engine::Ref<engine::Button> retryButton;      // runs the event again from its marker
  engine::Ref<engine::Button> closeButton;      // hides the panel
  engine::Ref<LeaderboardPanel> board;          // the table, filled by the leaderboard client

  void ShowRun(const CityEvent& event);
  void Tick(float timeLeft, const std::string& progressText);
  void HideRun();
  void ShowResult(const EventOutcome& outcome, CityEvent& event);
  void HideResult();
  // Retries the event of the panel (what "Tentar de novo" does).
  void Retry();

  // The event the result panel is about, or null.
  CityEvent* shown() const { return shown_.Get(); }

 protected:
  void Start() override;

 private:
  engine::Ref<CityEvent> shown_;
};

}  // namespace game
