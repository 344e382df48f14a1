#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/RoomRelay.h"
#include "server/redis/RedisAddress.h"
#include "server/redis/RedisConnection.h"

namespace server {

struct RedisRelayOptions {
  RedisAddress address;
  std::string advertise;  // what the heartbeat says about this process: its WebSocket URL
  std::chrono::milliseconds heartbeat{1000};  // between two heartbeats
  std::chrono::milliseconds expiry{3000};     // a process without a heartbeat this long is gone
  std::chrono::milliseconds timeout{1000};    // connecting, and any one command
};

// Rooms shared by every corvantel-rooms process on one Redis. The directory (which rooms exist,
// each process's seats in them, each process's heartbeat) lives in Redis keys changed by Lua
// scripts, so a seat is found and taken atomically across processes. Room traffic goes through
// one pub/sub channel: each process publishes what its clients say, batched, and delivers what
// the others publish to its own members.
//
// Threads: a heartbeat thread (heartbeats, reaping dead processes, reconnecting), a writer
// (batches and publishes) and a subscriber (delivers the others' messages to the hub). Seats
// are taken and given back on the calling thread, under the seat lock. When Redis cannot be
// reached the process goes on serving its own rooms, says so, and registers again once it
// can.
class RedisRelay final : public RoomRelay {
 public:
  using LogLine = std::function<void(std::string_view)>;

  RedisRelay(RedisRelayOptions options, LogLine log);
  ~RedisRelay() override;
  RedisRelay(const RedisRelay&) = delete;
  RedisRelay& operator=(const RedisRelay&) = delete;

  // Starts the threads for `hub` (already given this relay); connecting happens on them.
  void Start(RoomHub& hub);
  // Tells the others this process is leaving, frees its seats and ends the threads. After it
  // the relay does nothing, so clients that close later cost nothing.
  void Stop();
  // Waits up to `limit` for the first registration, so the first clients find shared rooms;
  // false when Redis did not answer by then (the relay keeps trying).
  bool WaitUntilUp(std::chrono::milliseconds limit) const;

  bool up() const override { return up_.load(); }
  std::unique_lock<std::mutex> LockSeats() override;
  std::optional<std::string> TakeSeat(int capacity) override;
  std::optional<bool> TakeNamedSeat(const std::string& room) override;
  void SetSeats(const std::string& room, int count, int capacity) override;
  void Publish(const std::string& room, RelayKind kind, const Message& message) override;
  std::optional<std::vector<RoomInfo>> Rooms() override;

  // Messages published and dropped (queue over its limit, or Redis away), for the summary.
  std::uint64_t published() const { return published_.load(); }
  std::uint64_t dropped() const { return dropped_.load(); }

 private:
  struct Record {
    char kind = 0;
    std::string room;
    Message message;
  };

  void HeartbeatLoop();
  void WriterLoop();
  void SubscriberLoop();
  bool Reconnect();
  void Register(bool again);
  void Beat();
  void MarkDown(std::string_view why);
  void Enqueue(Record record);
  void OnFrame(std::string_view frame);
  void PublishState();

  RedisRelayOptions options_;
  LogLine log_;
  RoomHub* hub_ = nullptr;
  std::string id_;       // the hub's process id
  std::string procKey_;  // "proc:<id>"

  std::atomic<bool> up_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> stopped_{false};
  std::atomic<std::uint64_t> published_{0};
  std::atomic<std::uint64_t> dropped_{0};

  std::mutex stateMutex_;  // guards the three fields below
  std::condition_variable stateChanged_;
  std::uint64_t generation_ = 0;            // one more at every successful (re)connection
  std::uint64_t subscribedGeneration_ = 0;  // the generation the subscriber listens on
  std::chrono::steady_clock::time_point upSince_{};
  bool everUp_ = false;           // heartbeat thread only
  bool toldUnreachable_ = false;  // heartbeat thread only

  std::mutex queueMutex_;  // guards the queue
  std::condition_variable queueReady_;
  std::vector<Record> queue_;
  std::size_t queuedBytes_ = 0;

  std::mutex seatMutex_;  // the seat lock; guards seatConnection_
  RedisConnection seatConnection_;
  std::mutex queryMutex_;  // guards the room list's connection and cache
  RedisConnection queryConnection_;
  std::uint64_t queryGeneration_ = 0;  // the generation it was connected in
  std::optional<std::vector<RoomInfo>> cachedRooms_;
  std::chrono::steady_clock::time_point cachedAt_{};
  std::uint64_t cachedGeneration_ = 0;

  RedisConnection heartbeatConnection_;  // heartbeat thread only (then Stop)
  std::thread heartbeatThread_;
  std::thread writerThread_;
  std::thread subscriberThread_;
};

}  // namespace server
