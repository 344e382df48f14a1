#include "tools/room-bot/RoomBot.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/math/Vector3.h"
#include "engine/net/WebSocketClient.h"
#include "game/net/BytePacket.h"
#include "game/net/EnginePacketType.h"
#include "tools/room-bot/LeanSockets.h"

namespace tools {

namespace {

using Clock = std::chrono::steady_clock;
using game::BytePacket;
using game::EnginePacketType;

// Message codes, read as the first int after the packet type; OnMessage switches on them and the
// outgoing packets start with them.
constexpr std::int32_t kOnConnected = 94;
constexpr std::int32_t kJoinRandomRoom = 102;
constexpr std::int32_t kAddObject = 120;
constexpr std::int32_t kRemoveObject = 121;
constexpr std::int32_t kUpdateObject = 122;

// A steady clock measured from one origin shared by the whole run, so times taken on a sender
// thread and on a receiving thread can be subtracted.
std::int64_t NowNs(Clock::time_point origin) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin).count();
}

// An update carries its send time (steady clock, µs) in its three angles, 16 bits each, which
// floats hold exactly, so a receiver in another bot process on this machine can time it.
void PutTime(std::int64_t us, engine::Vector3& angles) {
  const auto bits = static_cast<std::uint64_t>(us);
  angles.x = static_cast<float>(bits & 0xFFFFU);
  angles.y = static_cast<float>((bits >> 16) & 0xFFFFU);
  angles.z = static_cast<float>((bits >> 32) & 0xFFFFU);
}

std::int64_t TimeOf(const engine::Vector3& angles) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(angles.x) |
                                   (static_cast<std::uint64_t>(angles.y) << 16) |
                                   (static_cast<std::uint64_t>(angles.z) << 32));
}

std::int64_t SteadyUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
             .count() &
         0xFFFFFFFFFFFFLL;
}

// One light client: its socket, what the server told it, and what it received.
struct BotClient {
  int index = 0;
  std::unique_ptr<engine::WebSocketClient> ws;  // the game's client, a thread each
  std::unique_ptr<LeanSockets::Socket> lean;    // or one of a few threads' many

  std::mutex mutex;  // guards the three strings, written on the receiving thread
  std::string sid;
  std::string room;
  std::string objectId;

  // Set by the connecting thread and read by Run once those threads are joined.
  std::atomic<bool> connectFailed{false};
  std::atomic<bool> registered{false};
  // Objects of other clients currently announced to this one: up on an add, down on a remove.
  // Setup ends when it equals the room size less one.
  std::atomic<int> remoteObjects{0};
  std::atomic<std::uint64_t> received{0};
  std::atomic<std::uint64_t> stray{0};
  std::atomic<std::uint64_t> sent{0};
  std::atomic<std::uint64_t> sendFailed{0};
  std::vector<std::int32_t> latencyUs;   // the receiving thread's until the run ends
  std::unordered_map<int, int> lastSeq;  // the receiving thread's: per sender
  BytePacket packet;                     // its sender thread's
};

// Shared by every client of a run.
struct RunState {
  Clock::time_point origin = Clock::now();
  int clients = 0;
  int senderBase = 0;
  bool cooperating = false;  // with other bot processes: senders outside this one are valid
  int maxSeq = 0;
  int templateIndex = 0;
  std::unique_ptr<LeanSockets> pool;  // outlives the clients on it
  std::vector<std::unique_ptr<BotClient>> bots;
  // When each (sender, sequence) update went out, in ns since origin; 0 while not sent.
  std::unique_ptr<std::atomic<std::int64_t>[]> sendTimes;

  // The table has one row of maxSeq slots per sender. With maxSeq 101, sender 2 and sequence 5
  // give slot 2 * 101 + 5 = 207. Nothing is checked here, so the caller must have both numbers in
  // range.
  std::atomic<std::int64_t>& SendTime(int sender, int seq) {
    return sendTimes[(static_cast<std::size_t>(sender) * static_cast<std::size_t>(maxSeq)) +
                     static_cast<std::size_t>(seq)];
  }
};

bool SendBytes(BotClient& bot, const std::vector<std::uint8_t>& bytes) {
  return bot.lean ? bot.lean->Send(bytes) : bot.ws->Send(bytes);
}

void SendEnqueued(BotClient& bot, BytePacket& packet) {
  packet.WriteBefore(static_cast<std::int32_t>(EnginePacketType::ENQUEUED));
  SendBytes(bot, packet.bytes);
}

void OnUpdate(RunState& run, BotClient& bot, BytePacket& packet) {
  (void)packet.ReadString();
  const engine::Vector3 pos = packet.ReadVector3();
  const engine::Vector3 angles = packet.ReadVector3();
  const int seq = static_cast<int>(pos.x);
  const int sender = static_cast<int>(pos.y) - run.senderBase;
  const bool ours = sender >= 0 && sender < run.clients;
  if ((!ours && !run.cooperating) || seq < 0 || seq >= run.maxSeq) {
    bot.stray.fetch_add(1);
    return;
  }
  // Another bot's sender is known by its number alone; ours must have sent that update.
  const int key = static_cast<int>(pos.y);
  const auto last = bot.lastSeq.find(key);
  const bool sent = !ours || run.SendTime(sender, seq).load(std::memory_order_acquire) != 0;
  if (!sent || (last != bot.lastSeq.end() && seq <= last->second)) {
    bot.stray.fetch_add(1);
    return;
  }
  bot.lastSeq[key] = seq;
  const std::int64_t latencyUs = std::max<std::int64_t>(0, SteadyUs() - TimeOf(angles));
  bot.latencyUs.push_back(static_cast<std::int32_t>(std::min<std::int64_t>(latencyUs, INT32_MAX)));
  bot.received.fetch_add(1, std::memory_order_release);
}

// The receiving side of the setup exchange: store the sid, answer the join reply with an object,
// then recognise that object when the server announces it. Each step uses what the one before it
// stored.
void OnMessage(RunState& run, BotClient& bot, const std::vector<std::uint8_t>& bytes) {
  try {
    BytePacket packet(bytes, true);
    if (packet.type != EnginePacketType::MESSAGE && packet.type != EnginePacketType::ENQUEUED) {
      return;  // PONG answers, nothing else comes
    }
    const std::int32_t code = packet.ReadInt();
    BytePacket out;
    switch (code) {
      // The sid must be stored before the join reply is handled, since that reply sends it back
      // and the add case compares owners with it.
      case kOnConnected: {
        const std::string sid = packet.ReadString();
        const std::lock_guard lock(bot.mutex);
        bot.sid = sid;
        return;
      }
      case kJoinRandomRoom: {
        const std::string room = packet.ReadString();
        // Copied out under the lock so that the send below happens without holding the mutex,
        // which Run also takes while polling.
        std::string sid;
        {
          const std::lock_guard lock(bot.mutex);
          bot.room = room;
          sid = bot.sid;
        }
        out.Write(kAddObject);
        out.Write(sid);
        out.Write(static_cast<std::int32_t>(run.templateIndex));
        out.Write(std::int32_t{0});  // its first and only object
        SendEnqueued(bot, out);
        return;
      }
      case kAddObject: {
        const std::string owner = packet.ReadString();
        (void)packet.ReadInt();
        // Stepped over, like the int before it, only to reach the object id that follows.
        packet.Jump(4);
        const std::string id = packet.ReadString();
        const std::lock_guard lock(bot.mutex);
        // An announcement carrying this client's own sid is the echo of its own object and
        // completes its registration; any other owner is a roommate.
        if (owner == bot.sid) {
          bot.objectId = id;
          // Stored after objectId with release order; Run's acquire load then makes the id visible
          // to the sender threads it starts later.
          bot.registered.store(true, std::memory_order_release);
        } else {
          bot.remoteObjects.fetch_add(1);
        }
        return;
      }
      case kUpdateObject:
        OnUpdate(run, bot, packet);
        return;
      // Run compares the count for equality with the room size, so a roommate that leaves has to
      // be taken off again.
      case kRemoveObject:
        bot.remoteObjects.fetch_sub(1);
        return;
      default:
        return;
    }
  } catch (const std::exception&) {
    // A message that fails to decode or handle is counted and dropped here, so the exception does
    // not leave the socket's callback.
    bot.stray.fetch_add(1);
  }
}

// Runs `work(i)` for i in [0, count) on `threads` threads.
template <class Work>
void Parallel(int count, int threads, const Work& work) {
  // Threads claim indexes from this shared counter, so each index is handed out once and a slow
  // item holds up only its own thread. The work must not throw: an exception leaving a std::thread
  // ends the process.
  std::atomic<int> next{0};
  std::vector<std::thread> pool;
  // No more threads than items: 3 items with 16 threads asked for start 3. A count of 0 still
  // starts one thread, which finds nothing to do.
  const int n = std::clamp(threads, 1, std::max(1, count));
  pool.reserve(static_cast<std::size_t>(n));
  for (int t = 0; t < n; ++t) {
    pool.emplace_back([&] {
      for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1))
        work(i);
    });
  }
  for (std::thread& thread : pool)
    thread.join();
}

// Accepts the text only if all of it is one number within the limits; on failure `out` keeps its
// old value.
bool ParseNumber(const std::string& text, double low, double high, double& out) {
  double value = 0.0;
  const char* const end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Requiring ptr to reach the end refuses "10x". The range test is written as a negation so that
  // NaN, for which both comparisons are false, is refused too.
  if (ec != std::errc() || ptr != end || !(value >= low && value <= high)) return false;
  out = value;
  return true;
}

// Picks the sample at sorted position floor(fraction * size), capped at the last one: for 5
// samples the median is position 2, and for 50 samples p99 is floor(49.5) = 49. The vector is
// reordered in the process. Samples are in microseconds, the result in milliseconds, and an empty
// set gives 0.
double Percentile(std::vector<std::int32_t>& samples, double fraction) {
  if (samples.empty()) return 0.0;
  const auto k = static_cast<std::size_t>(
      std::min<double>(static_cast<double>(samples.size()) - 1,
                       std::floor(fraction * static_cast<double>(samples.size()))));
  std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(k),
                   samples.end());
  return samples[k] / 1000.0;
}

}  // namespace

std::string RoomBot::Usage() {
  return "Usage: corvantel-room-bot [options]\n"
         "Many light room clients in one process: each joins a room, registers one object and\n"
         "sends its updates; prints the updates sent and received and the relay latency.\n"
         "  --url URL             room server (default "
         "ws://127.0.0.1:4567/socket.io/?EIO=4&transport=websocket);\n"
         "                        again for more servers, dealt the clients in turn\n"
         "  --clients N           clients (default 16)\n"
         "  --rate R              updates per second per client (default 10)\n"
         "  --duration S          seconds of updates (default 10)\n"
         "  --setup-timeout S     seconds to connect, join and register (default: 20 + N/50)\n"
         "  --drain S             seconds to wait for the last relays (default 3)\n"
         "  --template N          template index the objects announce (default 0)\n"
         "  --connect-threads N   threads that open the connections (default 16)\n"
         "  --sender-threads N    threads that send the updates (default 4)\n"
         "  --io-threads N        run every client on N threads instead of one thread each\n"
         "  --sender-base N       number of this bot's first sender, for several bots at once\n"
         "  --phases even|random  when in the period each client sends: evenly by number, so\n"
         "                        roommates send close together (default), or at random\n"
         "  --start-at MS         start sending at this time (ms since the epoch), so several\n"
         "                        bots send together; each then expects what its clients'\n"
         "                        roommates send, in whichever bot they are\n"
         "  --help                this text\n"
         "Exit code 0 when the run finished (losses are printed), 1 when the clients could not\n"
         "set up, 2 for a wrong command line.\n";
}

std::optional<RoomBot::Options> RoomBot::ParseOptions(const std::vector<std::string>& args,
                                                      std::string& error) {
  Options options;
  bool urlGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      error = arg.rfind("--", 0) == 0 ? arg + " needs a value" : "unexpected argument " + arg;
      return std::nullopt;
    }
    const std::string& value = args[++i];
    double number = 0.0;
    const auto numeric = [&](double low, double high, bool whole) {
      if (!ParseNumber(value, low, high, number) || (whole && number != std::floor(number))) {
        error = fmt::format("{} takes {} from {} to {}, not \"{}\"", arg,
                            whole ? "a whole number" : "a number", low, high, value);
        return false;
      }
      return true;
    };
    if (arg == "--url") {
      if (value.rfind("ws://", 0) != 0 && value.rfind("wss://", 0) != 0) {
        error = "--url takes a ws:// or wss:// address, not \"" + value + "\"";
        return std::nullopt;
      }
      if (urlGiven) {
        options.moreUrls.push_back(value);
      } else {
        options.url = value;
        urlGiven = true;
      }
    } else if (arg == "--clients") {
      if (!numeric(1, 100000, true)) return std::nullopt;
      options.clients = static_cast<int>(number);
    } else if (arg == "--rate") {
      if (!numeric(0.1, 1000, false)) return std::nullopt;
      options.rate = number;
    } else if (arg == "--duration") {
      if (!numeric(0.1, 3600, false)) return std::nullopt;
      options.duration = number;
    } else if (arg == "--setup-timeout") {
      if (!numeric(0.1, 3600, false)) return std::nullopt;
      options.setupTimeout = number;
    } else if (arg == "--drain") {
      if (!numeric(0, 600, false)) return std::nullopt;
      options.drainTimeout = number;
    } else if (arg == "--template") {
      if (!numeric(-1, 1000000, true)) return std::nullopt;
      options.templateIndex = static_cast<int>(number);
    } else if (arg == "--connect-threads") {
      if (!numeric(1, 1024, true)) return std::nullopt;
      options.connectThreads = static_cast<int>(number);
    } else if (arg == "--sender-threads") {
      if (!numeric(1, 256, true)) return std::nullopt;
      options.senderThreads = static_cast<int>(number);
    } else if (arg == "--io-threads") {
      if (!numeric(0, 256, true)) return std::nullopt;
      options.ioThreads = static_cast<int>(number);
    } else if (arg == "--sender-base") {
      if (!numeric(0, 1000000, true)) return std::nullopt;
      options.senderBase = static_cast<int>(number);
    } else if (arg == "--phases") {
      if (value != "even" && value != "random") {
        error = "--phases takes even or random, not \"" + value + "\"";
        return std::nullopt;
      }
      options.randomPhases = value == "random";
    } else if (arg == "--start-at") {
      if (!numeric(0, 1e15, true)) return std::nullopt;
      options.startAt = static_cast<std::int64_t>(number);
    } else {
      error = "unknown option " + arg;
      return std::nullopt;
    }
  }
  return options;
}

RoomBot::Report RoomBot::Run(const Options& options, std::ostream& log) {
  RunState run;
  run.clients = options.clients;
  run.senderBase = options.senderBase;
  run.cooperating = options.startAt > 0;
  run.templateIndex = options.templateIndex;
  std::vector<std::string> urls = {options.url};
  urls.insert(urls.end(), options.moreUrls.begin(), options.moreUrls.end());
  const int steps = std::max(1, static_cast<int>(std::floor(options.duration * options.rate)));
  run.maxSeq = steps + 1;
  run.sendTimes = std::make_unique<std::atomic<std::int64_t>[]>(
      static_cast<std::size_t>(run.clients) * static_cast<std::size_t>(run.maxSeq));
  for (int i = 0; i < run.clients; ++i) {
    auto bot = std::make_unique<BotClient>();
    bot->index = i;
    run.bots.push_back(std::move(bot));
  }

  // Connect, join and register: the replies drive each client on its receiving thread.
  const Clock::time_point setupStart = Clock::now();
  if (options.ioThreads > 0) run.pool = std::make_unique<LeanSockets>(options.ioThreads);
  Parallel(run.clients, options.connectThreads, [&run, &urls](int i) {
    BotClient& bot = *run.bots[static_cast<std::size_t>(i)];
    const std::string& url = urls[static_cast<std::size_t>(i) % urls.size()];
    const auto receive = [&run, &bot](std::vector<std::uint8_t> bytes) {
      OnMessage(run, bot, bytes);
    };
    bool connected = false;
    if (run.pool) {
      bot.lean = run.pool->Make(url);
      bot.lean->onMessage = receive;
      connected = bot.lean->Connect();
    } else {
      bot.ws = std::make_unique<engine::WebSocketClient>(url);
      bot.ws->onMessage = receive;
      connected = bot.ws->Connect();
    }
    if (!connected) {
      bot.connectFailed = true;
      return;
    }
    // Sent here, not from the ON_CONNECTED callback: the socket takes sends from its callbacks
    // only once Connect has returned.
    BytePacket join;
    join.Write(kJoinRandomRoom);
    SendEnqueued(bot, join);
  });
  const auto failed = std::count_if(run.bots.begin(), run.bots.end(),
                                    [](const auto& bot) { return bot->connectFailed.load(); });
  if (failed > 0) {
    throw std::runtime_error(fmt::format("{} of {} clients could not connect to {}", failed,
                                         run.clients, fmt::join(urls, " ")));
  }
  const double setupTimeout =
      options.setupTimeout > 0 ? options.setupTimeout : 20.0 + (run.clients / 50.0);
  std::map<std::string, int> roomSizes;
  for (;;) {
    const bool allRegistered = std::all_of(run.bots.begin(), run.bots.end(), [](const auto& bot) {
      return bot->registered.load(std::memory_order_acquire);
    });
    bool allSeeRoommates = false;
    if (allRegistered && run.cooperating) {
      // The other bots' clients are still coming; the start time is when every room is set.
      allSeeRoommates = true;
    } else if (allRegistered) {
      roomSizes.clear();
      for (const auto& bot : run.bots) {
        const std::lock_guard lock(bot->mutex);
        ++roomSizes[bot->room];
      }
      allSeeRoommates = std::all_of(run.bots.begin(), run.bots.end(), [&](const auto& bot) {
        const std::lock_guard lock(bot->mutex);
        return bot->remoteObjects.load() == roomSizes[bot->room] - 1;
      });
    }
    if (allSeeRoommates) break;
    if (std::chrono::duration<double>(Clock::now() - setupStart).count() > setupTimeout) {
      const auto registered = std::count_if(run.bots.begin(), run.bots.end(),
                                            [](const auto& bot) { return bot->registered.load(); });
      const auto inRoom = std::count_if(run.bots.begin(), run.bots.end(), [](const auto& bot) {
        const std::lock_guard lock(bot->mutex);
        return !bot->room.empty();
      });
      throw std::runtime_error(fmt::format(
          "setup timed out after {} s: {} of {} clients joined a room, {} registered their "
          "object{}",
          setupTimeout, inRoom, run.clients, registered,
          allRegistered ? ", but not all saw their roommates' objects" : ""));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const double setupSeconds = std::chrono::duration<double>(Clock::now() - setupStart).count();
  std::vector<int> roommates(static_cast<std::size_t>(run.clients), 0);
  if (run.cooperating) {
    const auto startAt =
        std::chrono::system_clock::time_point(std::chrono::milliseconds(options.startAt));
    if (std::chrono::system_clock::now() > startAt) {
      throw std::runtime_error(
          fmt::format("setup took {:.1f} s, past the start time the bots agreed on", setupSeconds));
    }
    std::this_thread::sleep_until(startAt);
    roomSizes.clear();
    for (int i = 0; i < run.clients; ++i) {
      const BotClient& bot = *run.bots[static_cast<std::size_t>(i)];
      roommates[static_cast<std::size_t>(i)] = bot.remoteObjects.load();
      const std::lock_guard lock(run.bots[static_cast<std::size_t>(i)]->mutex);
      ++roomSizes[bot.room];
    }
  }
  log << fmt::format("room-bot: {} clients connected, joined {} rooms and registered in {:.2f} s\n",
                     run.clients, roomSizes.size(), setupSeconds);
  log << fmt::format("room-bot: sending {} updates per second each for {} s\n", options.rate,
                     options.duration);
  log.flush();

  // Updates: client i sends at its phase of each period (i/N, or a seeded random one), so the
  // load is even over time.
  const auto period = std::chrono::duration<double>(1.0 / options.rate);
  const Clock::time_point sendStart = Clock::now() + std::chrono::milliseconds(100);
  const int senderThreads = std::clamp(options.senderThreads, 1, run.clients);
  std::vector<double> phases(static_cast<std::size_t>(run.clients));
  std::mt19937 phaseRandom(static_cast<std::uint32_t>(1 + options.senderBase));
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < run.clients; ++i) {
    phases[static_cast<std::size_t>(i)] =
        options.randomPhases ? unit(phaseRandom) : static_cast<double>(i) / run.clients;
  }
  Parallel(senderThreads, senderThreads, [&](int t) {
    // This thread's clients in the order they send within a period.
    std::vector<int> mine;
    for (int i = t; i < run.clients; i += senderThreads)
      mine.push_back(i);
    std::sort(mine.begin(), mine.end(), [&](int a, int b) {
      return phases[static_cast<std::size_t>(a)] < phases[static_cast<std::size_t>(b)];
    });
    for (int seq = 0; seq < steps; ++seq) {
      for (const int i : mine) {
        BotClient& bot = *run.bots[static_cast<std::size_t>(i)];
        const auto due = sendStart + std::chrono::duration_cast<Clock::duration>(
                                         period * (seq + phases[static_cast<std::size_t>(i)]));
        std::this_thread::sleep_until(due);
        BytePacket& packet = bot.packet;
        packet.Clear();
        packet.Write(kUpdateObject);
        packet.Write(bot.objectId);  // written before `registered`, read after it
        packet.Write(
            engine::Vector3{static_cast<float>(seq), static_cast<float>(i + run.senderBase), 0.0F});
        engine::Vector3 angles;
        PutTime(SteadyUs(), angles);
        packet.Write(angles);
        packet.WriteBefore(static_cast<std::int32_t>(EnginePacketType::MESSAGE));
        run.SendTime(i, seq).store(std::max<std::int64_t>(1, NowNs(run.origin)),
                                   std::memory_order_release);
        if (SendBytes(bot, packet.bytes)) {
          bot.sent.fetch_add(1);
        } else {
          bot.sendFailed.fetch_add(1);
          run.SendTime(i, seq).store(0);
        }
      }
    }
  });

  Report report;
  report.clients = run.clients;
  report.rooms = static_cast<int>(roomSizes.size());
  if (run.cooperating) {
    const auto steps64 = static_cast<std::uint64_t>(steps);
    for (const int seen : roommates)
      report.expected += static_cast<std::uint64_t>(seen) * steps64;
  }
  for (const auto& bot : run.bots) {
    const std::lock_guard lock(bot->mutex);
    report.sent += bot->sent.load();
    report.sendFailed += bot->sendFailed.load();
    if (!run.cooperating) {
      report.expected += bot->sent.load() * static_cast<std::uint64_t>(roomSizes[bot->room] - 1);
    }
  }
  const Clock::time_point drainEnd =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(options.drainTimeout));
  const auto receivedNow = [&run] {
    std::uint64_t total = 0;
    for (const auto& bot : run.bots)
      total += bot->received.load(std::memory_order_acquire);
    return total;
  };
  while (receivedNow() < report.expected && Clock::now() < drainEnd)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

  // Closing ends the receiving threads, after which their samples are ours to read.
  Parallel(run.clients, options.connectThreads, [&run](int i) {
    BotClient& bot = *run.bots[static_cast<std::size_t>(i)];
    if (bot.lean) {
      bot.lean->Close();
    } else {
      bot.ws->Close();
    }
  });
  for (const auto& bot : run.bots) {
    bot->ws.reset();
    bot->lean.reset();
  }
  run.pool.reset();  // its threads end: nothing more is received
  std::vector<std::int32_t> samples;
  for (const auto& bot : run.bots) {
    report.received += bot->received.load();
    report.stray += bot->stray.load();
    samples.insert(samples.end(), bot->latencyUs.begin(), bot->latencyUs.end());
  }
  report.medianMs = Percentile(samples, 0.5);
  report.p99Ms = Percentile(samples, 0.99);
  report.maxMs = samples.empty() ? 0.0 : *std::max_element(samples.begin(), samples.end()) / 1000.0;
  return report;
}

// Lost updates do not change the exit code: a finished run returns 0 whatever the counts say. Only
// an exception from the run gives 1.
int RoomBot::Main(const std::vector<std::string>& args) {
  std::string error;
  const std::optional<Options> options = ParseOptions(args, error);
  if (!options) {
    std::cerr << "corvantel-room-bot: " << error << "\n" << Usage();
    return 2;
  }
  if (options->help) {
    std::cout << Usage();
    return 0;
  }
  try {
    const Report report = Run(*options, std::cout);
    std::cout << fmt::format(
        "room-bot: updates sent {}, received {} of {} expected, lost {}, stray {}, send refused "
        "{}\n",
        report.sent, report.received, report.expected, report.lost(), report.stray,
        report.sendFailed);
    std::cout << fmt::format(
        "room-bot: relay latency median {:.3f} ms, p99 {:.3f} ms, max {:.3f} ms\n", report.medianMs,
        report.p99Ms, report.maxMs);
    return 0;
  } catch (const std::exception& failure) {
    std::cerr << "corvantel-room-bot: " << failure.what() << "\n";
    return 1;
  }
}

}  // namespace tools
