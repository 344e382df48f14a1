#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Color.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class CityEvent;
struct LeaderboardBoard;

// One line of the table on the panel.
struct LeaderboardRowView {
  engine::Ref<engine::Image> background;  // the own row stands out in its colour
  engine::Ref<engine::Text> rank;
  engine::Ref<engine::Text> name;
  engine::Ref<engine::Text> car;
  engine::Ref<engine::Text> result;  // in the event's unit
};

// The result panel's "Melhores" column: the event's best ten from the leaderboard with the
// player's own line marked and "Sua posição: N"; while the entry is checked "A verificar…";
// offline or refused, no table and a short reason (the panel's own best stays beside it).
class LeaderboardPanel : public engine::Component {
 public:
  static constexpr const char* kHeading = "Melhores";
  static constexpr const char* kWaitingText = "A verificar…";

  engine::Ref<engine::Text> heading;     // "Melhores"
  std::vector<LeaderboardRowView> rows;  // as many as the table shows, best first
  engine::Ref<engine::Text> position;    // "Sua posição: N"
  engine::Ref<engine::Text> status;      // in the table's place: waiting, or why there is none
  engine::Ref<engine::Text> note;        // under the table (a guest is not entered …)
  engine::Color rowColour{0.12F, 0.15F, 0.2F, 0.9F};       // every other line
  engine::Color ownRowColour{0.72F, 0.45F, 0.05F, 0.95F};  // the player's line

  void ShowWaiting();
  // The table as `event` formats its results; the line of `player` (by the table's own
  // rank for them, else by name) is marked. `footnote` goes under it.
  void ShowBoard(const LeaderboardBoard& board, const CityEvent& event, std::string_view player,
                 std::string_view footnote);
  // No table: just `reason`.
  void ShowProblem(std::string_view reason);
  void Hide();

  // The marked line (0 is the best), -1 when none.
  int ownRow() const { return ownRow_; }

 private:
  void ClearRows();

  int ownRow_ = -1;
};

}  // namespace game
