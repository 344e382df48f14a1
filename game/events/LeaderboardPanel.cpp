/*
 * Draws the leaderboard in a fixed set of row widgets with a heading, a position, a status and a
 * note. The three Show methods each activate the panel, clear the rows and rewrite every one of
 * those texts, so nothing remains from the previous state. ClearRows() hides rows by their
 * background object, and ShowBoard() turns back on those it fills.
 */
#include "game/events/LeaderboardPanel.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/events/CityEvent.h"
#include "game/events/LeaderboardBoard.h"

namespace game {

namespace {

void SetText(const engine::Ref<engine::Text>& label, std::string_view text) {
  if (engine::Text* t = label.Get()) t->text() = std::string(text);
}

}  // namespace

void LeaderboardPanel::ClearRows() {
  // -1 means no row is the player's.
  ownRow_ = -1;
  for (const LeaderboardRowView& row : rows) {
    if (engine::Image* back = row.background.Get()) back->gameObject().SetActive(false);
  }
}

void LeaderboardPanel::ShowWaiting() {
  gameObject().SetActive(true);
  ClearRows();
  SetText(heading, kHeading);
  SetText(position, "");
  SetText(status, kWaitingText);
  SetText(note, "");
}

void LeaderboardPanel::ShowProblem(std::string_view reason) {
  gameObject().SetActive(true);
  ClearRows();
  SetText(heading, kHeading);
  SetText(position, "");
  SetText(status, reason);
  SetText(note, "");
}

void LeaderboardPanel::ShowBoard(const LeaderboardBoard& board, const CityEvent& event,
                                 std::string_view player, std::string_view footnote) {
  gameObject().SetActive(true);
  ClearRows();
  SetText(heading, kHeading);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const LeaderboardRowView& view = rows[i];
    engine::Image* back = view.background.Get();
    // Rows beyond the table's end stay hidden from ClearRows(); entries beyond the last widget
    // aren't drawn.
    if (i >= board.top.size()) continue;
    const LeaderboardRow& row = board.top[i];
    // The service's rank for the player decides when given; the name is compared only without it,
    // and an empty name matches nothing.
    const bool own =
        board.player ? row.rank == board.player->rank : !player.empty() && row.name == player;
    // Keeps the first matching row.
    if (own && ownRow_ < 0) ownRow_ = static_cast<int>(i);
    if (back != nullptr) {
      back->gameObject().SetActive(true);
      back->color() = own ? ownRowColour : rowColour;
    }
    SetText(view.rank, std::to_string(row.rank));
    SetText(view.name, row.name);
    SetText(view.car, row.car);
    // The event formats the number, so points and times each read in their own style.
    SetText(view.result, event.FormatResult(row.result));
  }
  // The position can be shown even when the player is below the listed rows, as with rank 57 in a
  // table of ten.
  if (board.player) {
    SetText(position, "Sua posição: " + std::to_string(board.player->rank));
  } else {
    SetText(position, "Sua posição: —");
  }
  SetText(status, board.top.empty() ? "Ninguém no placar ainda" : "");
  SetText(note, footnote);
}

void LeaderboardPanel::Hide() {
  ClearRows();
  gameObject().SetActive(false);
}

}  // namespace game
