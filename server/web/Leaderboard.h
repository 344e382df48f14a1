#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "server/web/WebService.h"

namespace server {

class LeaderboardStore;
class VerifierPool;

// The leaderboard endpoints. A submission is an EventEntry (the claim and the drive's replay):
// it is checked for damage, this build's version and the name's key first, then the game
// replays it in the verifier pool and it is accepted only when the run it finds is the claim,
// field for field. Answers are JSON, the refusals' reasons in Portuguese for the player.
class Leaderboard {
 public:
  static constexpr std::string_view kSubmitPath = "/zelta/leaderboard/submit";
  static constexpr std::string_view kQueryPath = "/zelta/leaderboard";
  static constexpr std::string_view kKeyHeader = "X-Player-Key";
  static constexpr std::size_t kMaxNameBytes = 64;

  // The player's reasons, exact.
  static constexpr std::string_view kDamaged = "arquivo danificado";
  static constexpr std::string_view kOtherBuild = "versão diferente do jogo";
  static constexpr std::string_view kNotReproduced = "a repetição não reproduz o resultado";
  static constexpr std::string_view kTimedOut = "tempo de verificação esgotado";
  static constexpr std::string_view kTooMuchMemory = "memória de verificação esgotada";
  static constexpr std::string_view kBadName = "nome de jogador inválido";
  static constexpr std::string_view kNameTaken = "este nome pertence a outro jogador";

  // `today` gives the UTC date ("YYYY-MM-DD") runs are dated with.
  Leaderboard(LeaderboardStore& store, VerifierPool& verifier, std::function<std::string()> today);

  // Answers through `answer` exactly once: at once for what is refused before the game runs,
  // from a verifier thread after it.
  void Submit(std::string body, std::string key, std::function<void(WebReply)> answer) const;
  // GET ?event=ID[&player=NAME]: the top 10 and the player's rank.
  WebReply Query(std::string_view query) const;

  // A name the table takes: 1 to kMaxNameBytes bytes of UTF-8 without control characters.
  static bool ValidName(std::string_view name);

 private:
  LeaderboardStore& store_;
  VerifierPool& verifier_;
  std::function<std::string()> today_;
};

}  // namespace server
