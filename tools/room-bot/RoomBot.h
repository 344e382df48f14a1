#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tools {

// Load for the room server: many light clients in one process, each joining a room,
// registering one object and sending its updates at a fixed rate, as a game client would.
// Every update carries its sequence number and its sender, so each receiver measures the relay
// latency and counts what it should have received but did not.
class RoomBot {
 public:
  struct Options {
    std::string url = "ws://127.0.0.1:4567/socket.io/?EIO=4&transport=websocket";
    std::vector<std::string> moreUrls;  // further servers; clients are dealt over all in turn
    // Several bots on one machine, each with its own clients of the same rooms: senders are
    // numbered from `senderBase`, sending starts at `startAt` (ms since the epoch, 0: when
    // ready), and every receiver expects its roommates' updates, wherever they were sent.
    int senderBase = 0;
    std::int64_t startAt = 0;
    int clients = 16;
    double rate = 10.0;         // updates per second per client
    double duration = 10.0;     // seconds of updates
    double setupTimeout = 0.0;  // seconds to connect, join and register; 0: scaled by clients
    double drainTimeout = 3.0;  // seconds to wait for the last relays after the sends stop
    int templateIndex = 0;
    int connectThreads = 16;
    int senderThreads = 4;
    int ioThreads = 0;  // above 0: every client on these threads (LeanSockets), not one each
    // Each client's send time within the period: spread evenly by client number, so a room's
    // members (who joined one after another) send close together; or at random, seeded, as
    // players' own frame loops would.
    bool randomPhases = false;
    bool help = false;
  };

  struct Report {
    int clients = 0;
    int rooms = 0;
    std::uint64_t sent = 0;
    std::uint64_t expected = 0;  // what the other clients of each sender's room should receive
    std::uint64_t received = 0;
    std::uint64_t stray = 0;       // out of order, repeated or for an object not of the room
    std::uint64_t sendFailed = 0;  // refused by a full or closed socket
    double medianMs = 0.0;
    double p99Ms = 0.0;
    double maxMs = 0.0;
    std::uint64_t lost() const { return expected > received ? expected - received : 0; }
  };

  static std::optional<Options> ParseOptions(const std::vector<std::string>& args,
                                             std::string& error);
  static std::string Usage();
  // The whole run; throws std::runtime_error when the clients could not all connect, join and
  // register in time. Progress lines go to `log`.
  static Report Run(const Options& options, std::ostream& log);
  // The command line: parse, run, print; the exit code.
  static int Main(const std::vector<std::string>& args);
};

}  // namespace tools
