#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/net/BinaryIOEvent.h"
#include "game/net/BytePacket.h"

namespace engine {
class WebSocketClient;
}

namespace game {

// One WebSocket connection to the room server: sends the game's binary messages and hands each
// received handler message to the callbacks of its code. MESSAGE (4) callbacks run at once on
// the receiving thread; ENQUEUED (9) ones wait for the next frame's Update on the main thread.
// A socket thread keeps the connection up, a ping thread checks it is alive.
class ByteSocketComponent : public engine::Component {
 public:
  using BinaryCallback = std::function<void(const BinaryIOEvent&)>;
  // A named lifecycle notification; the argument is its detail (an error's text), else empty.
  using NamedCallback = std::function<void(const std::string&)>;
  using CallbackId = std::uint64_t;

  static constexpr int kHistorySize = 64;
  static constexpr int kMaxReconnectDelayMs = 2000;

  std::string url = "ws://127.0.0.1:4567/socket.io/?EIO=4&transport=websocket";
  bool autoConnect = true;
  std::int32_t reconnectDelay = 5;  // milliseconds
  float pingInterval = 25.0F;       // seconds
  float pingTimeout = 60.0F;        // seconds
  engine::Event<> onConnected;      // on the socket thread, once it starts
  engine::Event<> onReconnected;    // on the socket thread, after each successful connect

  static ByteSocketComponent* instance;  // the component that started last; main thread only
  std::string sid;

  std::atomic<bool> connected{false};
  std::atomic<bool> wsConnected{false};
  std::atomic<bool> thPinging{false};
  std::atomic<bool> thPong{false};
  std::atomic<float> pingAmount{0.0F};  // milliseconds of the last pong round

  ByteSocketComponent();
  ~ByteSocketComponent() override;
  ByteSocketComponent(const ByteSocketComponent&) = delete;
  ByteSocketComponent& operator=(const ByteSocketComponent&) = delete;

  // Callbacks are kept in order; the same one may be added twice. Any thread.
  CallbackId On(std::int32_t code, BinaryCallback callback);
  void Off(std::int32_t code, CallbackId id);
  CallbackId On(const std::string& name, NamedCallback callback);
  void Off(const std::string& name, CallbackId id);
  bool HasHandlers(std::int32_t code) const;

  // Puts 9 (enqueued) or 4 in front of the packet's content and sends it; the packet keeps
  // the prefix, so callers Clear and rebuild it before every send.
  void Emit(BytePacket& packet, bool enqueued);
  void Connect();
  // Sends the text "41" and ends both lifecycle threads.
  void Close();
  // Starts a keep-alive thread that sends 4, 5, 1 every two seconds while connected.
  void SendPing();

  engine::WebSocketClient* socket() const { return ws_.get(); }
  bool IsConnected() const { return connected.load(); }
  // The newest received messages (at most kHistorySize), newest first. Any thread.
  std::vector<BytePacket> history() const;

  // The receive path, as the WebSocket client's message callback calls it.
  void OnMessage(const std::vector<std::uint8_t>& raw);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  // Says goodbye ("41") to the server, as Close does, while the connection still stands.
  void OnApplicationQuit() override;
  // Stops the threads and frees the WebSocket, which joins its receiving thread: no callback
  // runs after this. For derived clients whose callbacks reach their own members, before those
  // members go. Safe to call twice.
  void ShutdownSocket();

 private:
  template <class Key, class Callback>
  struct Table {
    std::map<Key, std::vector<std::pair<CallbackId, Callback>>> entries;
  };

  void SocketLoop();
  void PingLoop();
  void KeepAliveLoop();
  // Sleeps up to `ms`, waking at once when the client stops; false when it has stopped.
  bool Sleep(std::chrono::milliseconds ms);
  void WakeSleepers();
  void StopThreads();
  void HandlePong();
  void Dispatch(const BinaryIOEvent& event) const;
  void Raise(const std::string& name, const std::string& detail) const;

  std::unique_ptr<engine::WebSocketClient> ws_;
  // The same client for its own callbacks: set before any connection, never changed after.
  engine::WebSocketClient* client_ = nullptr;
  std::atomic<bool> socketDone{true};
  std::thread socketThread;
  std::thread pingThread;
  std::thread keepAliveThread;

  mutable std::mutex handlersLock;  // binary_handlers and handlers: On/Off may race a receive
  Table<std::int32_t, BinaryCallback> binary_handlers;
  Table<std::string, NamedCallback> handlers;
  CallbackId nextId = 0;

  std::mutex eventQueueLock;
  std::deque<BinaryIOEvent> binEventQueue;

  mutable std::mutex historyLock;
  std::deque<BytePacket> history_;

  std::atomic<std::int64_t> pingStartNs{0};  // steady clock
  BytePacket ping;

  std::mutex sleepLock;
  std::condition_variable sleepWake;
  std::atomic<bool> stopping{false};
};

}  // namespace game
