#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/data/PlayerKeySave.h"
#include "game/data/PlayerKeys.h"
#include "game/events/LeaderboardBoard.h"

namespace game {

class CityEvent;
class GameStoreScriptable;
class LeaderboardPanel;
struct EventOutcome;

// The events' side of the leaderboard service. When a run ends completed and the player has
// logged in under a name of their own, the entry (result, car, the replay so far and its state
// hash, built in the event's onFinished before anything else moves) is posted; then the table
// is fetched and shown on the result panel. Guests are not entered: their name is shared by
// every device whose id begins alike; they see the table. Nothing here ever blocks a frame, and
// an answer, a refusal or no answer at all never touches the player's own bests.
class LeaderboardClient : public engine::Component {
 public:
  static constexpr std::string_view kSettingsKey = "serviceHost";
  static constexpr const char* kHostVariable = "CORVANTEL_WEB_URL";
  static constexpr std::string_view kSubmitPath = "/zelta/leaderboard/submit";
  static constexpr std::string_view kBoardPath = "/zelta/leaderboard";
  static constexpr const char* kKeyHeader = "X-Player-Key";
  // The service re-runs the drive before it answers: far longer than a plain request.
  static constexpr double kSubmitSeconds = 180.0;

  static constexpr const char* kOfflineText = "Sem ligação";
  static constexpr const char* kBusyText = "Servidor ocupado, tente mais tarde";
  static constexpr const char* kNameTakenText = "Este nome já é de outro jogador";
  static constexpr const char* kRefusedText = "Resultado recusado";
  static constexpr const char* kUnavailableText = "Placar indisponível";
  static constexpr const char* kGuestText = "Entre com seu nome para aparecer aqui";

  enum class Phase { kIdle, kSubmitting, kFetching, kShown, kFailed };

  engine::Ref<LeaderboardPanel> panel;
  std::shared_ptr<const GameStoreScriptable> store;  // names the driven car
  // Builds the entry's bytes for a finished run (nothing: no entry). Set on creation when the
  // game records its drives (a replay being checked records nothing, and then the client
  // stays quiet): the recorder's drive so far, the state hash and the run's claim.
  std::function<std::optional<std::string>(const CityEvent&, const EventOutcome&)> makeEntry;

  // Listens to `event`'s end.
  void Watch(CityEvent& event);

  // The name entries go under: the login's, none for a guest or before any login.
  static std::string EntrantName();
  // The name the table is asked about (a guest's too).
  static std::string AskingName();
  // The driven car's model, as the store names it ("" without a store).
  std::string CarName() const;

  Phase phase() const { return phase_; }
  // Why the last run's table is not shown ("" when it is).
  const std::string& reason() const { return reason_; }
  // The last table shown.
  const std::optional<LeaderboardBoard>& board() const { return board_; }
  // The keys as this client holds them.
  const PlayerKeys& keys() const { return keys_; }

 protected:
  void OnCreate() override;

 private:
  void Finished(CityEvent& event, const EventOutcome& outcome);
  engine::Routine Run(int serial, engine::Ref<CityEvent> event, std::string base,
                      std::optional<std::string> entry, std::string name);
  void Fail(int serial, std::string reason);

  PlayerKeySave keySave_;
  PlayerKeys keys_;
  Phase phase_ = Phase::kIdle;
  std::string reason_;
  std::optional<LeaderboardBoard> board_;
  int serial_ = 0;  // the run the panel shows; older answers only keep their key
};

}  // namespace game
