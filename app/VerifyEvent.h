#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace game {
class CityEvent;
}

namespace app {

// `corvantel --headless --replay FILE --verify-event ID`: what a leaderboard checks a claim
// against. It listens to the replayed city's event ID and keeps how its run ended, on which
// frame, and the drive's state hash at that moment (taken inside `onFinished`, as the game
// does when it makes the entry). A drive that ran the event more than once is judged by its
// last run: the game's entry ends on the frame its run finished.
class EventVerifier {
 public:
  explicit EventVerifier(std::string eventId) : eventId_(std::move(eventId)) {}
  EventVerifier(const EventVerifier&) = delete;
  EventVerifier& operator=(const EventVerifier&) = delete;

  // Listens to the scene's events of that id; cheap to call every frame once they are found.
  void Attach();
  // The replay frame about to be stepped: a run finishing during it finished on it.
  void BeginFrame(std::size_t index) { frame_ = index; }
  bool finished() const { return result_.has_value(); }

  // "event result: <id> <kind> <completed 0|1> <result %.3f> <hash 16 hex> frame <n>", or
  // "event result: none" when the event never finished.
  std::string Line() const;

 private:
  struct Result {
    std::string kind;
    bool completed = false;
    float result = 0.0F;
    std::uint64_t hash = 0;
    std::size_t frame = 0;
  };

  std::string eventId_;
  std::vector<engine::Ref<game::CityEvent>> listened_;
  std::size_t frame_ = 0;
  std::optional<Result> result_;
};

}  // namespace app
