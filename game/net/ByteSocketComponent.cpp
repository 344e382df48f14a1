/*
 * Runs the room connection across several threads that coordinate through atomic flags. Start
 * builds the WebSocket client and wires its callbacks, then Connect launches a socket thread that
 * opens and reopens the link and a ping thread that closes it when no pong comes. Received bytes
 * enter at OnMessage, which either dispatches them at once or queues them for Update. Clearing
 * `connected` ends the loops, and `stopping` marks a final teardown. Threads must be joined before
 * the client is freed, because their loops use `ws_` directly.
 */
#include "game/net/ByteSocketComponent.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "engine/net/WebSocketClient.h"

namespace game {

namespace {

// A steady clock never jumps with the wall clock, so the difference of two readings is a true
// elapsed time.
std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A float setting in seconds as whole milliseconds, never negative.
std::chrono::milliseconds SecondsToMs(float seconds) {
  // NaN, infinity, zero and negative settings become 0 ms, which also keeps the cast below defined
  // for them; 0.25 s gives 250 ms.
  if (!std::isfinite(seconds) || seconds <= 0.0F) return std::chrono::milliseconds(0);
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::floor(seconds * 1000.0)));
}

constexpr const char* kDisconnectText = "41";

}  // namespace

ByteSocketComponent* ByteSocketComponent::instance = nullptr;

ByteSocketComponent::ByteSocketComponent() = default;

ByteSocketComponent::~ByteSocketComponent() {
  StopThreads();
  // A component started later may have taken over `instance`, so it is cleared only while it still
  // points here.
  if (instance == this) instance = nullptr;
  // The client joins its receiving thread here, while every member its callbacks touch is
  // still alive.
  ws_.reset();
}

ByteSocketComponent::CallbackId ByteSocketComponent::On(std::int32_t code,
                                                        BinaryCallback callback) {
  const std::scoped_lock lock(handlersLock);
  // Both tables draw ids from this one counter, starting at 1, so a binary and a named callback do
  // not share an id.
  const CallbackId id = ++nextId;
  binary_handlers.entries[code].emplace_back(id, std::move(callback));
  return id;
}

void ByteSocketComponent::Off(std::int32_t code, CallbackId id) {
  const std::scoped_lock lock(handlersLock);
  const auto it = binary_handlers.entries.find(code);
  if (it == binary_handlers.entries.end()) return;
  std::erase_if(it->second, [id](const auto& entry) { return entry.first == id; });
  // Dropping the emptied list keeps HasHandlers right, since it tests only whether the code has an
  // entry.
  if (it->second.empty()) binary_handlers.entries.erase(it);
}

ByteSocketComponent::CallbackId ByteSocketComponent::On(const std::string& name,
                                                        NamedCallback callback) {
  const std::scoped_lock lock(handlersLock);
  const CallbackId id = ++nextId;
  handlers.entries[name].emplace_back(id, std::move(callback));
  return id;
}

void ByteSocketComponent::Off(const std::string& name, CallbackId id) {
  const std::scoped_lock lock(handlersLock);
  const auto it = handlers.entries.find(name);
  if (it == handlers.entries.end()) return;
  std::erase_if(it->second, [id](const auto& entry) { return entry.first == id; });
  if (it->second.empty()) handlers.entries.erase(it);
}

bool ByteSocketComponent::HasHandlers(std::int32_t code) const {
  const std::scoped_lock lock(handlersLock);
  return binary_handlers.entries.contains(code);
}

void ByteSocketComponent::Dispatch(const BinaryIOEvent& event) const {
  // The callbacks are copied under the lock and run after it is released, so a callback may itself
  // call On or Off without deadlocking on this non-recursive mutex. One removed after the copy can
  // still run for this event.
  std::vector<BinaryCallback> callbacks;
  {
    const std::scoped_lock lock(handlersLock);
    const auto it = binary_handlers.entries.find(event.index);
    if (it == binary_handlers.entries.end()) return;
    for (const auto& entry : it->second)
      callbacks.push_back(entry.second);
  }
  // Each callback reads the payload from its first field, whatever the one before it read.
  const std::int32_t start = event.data ? event.data->position : 0;
  for (const BinaryCallback& callback : callbacks) {
    if (event.data) event.data->position = start;
    try {
      callback(event);
    } catch (...) {  // NOLINT(bugprone-empty-catch): a failing handler must not stop the next
    }
  }
}

void ByteSocketComponent::Raise(const std::string& name, const std::string& detail) const {
  std::vector<NamedCallback> callbacks;
  {
    const std::scoped_lock lock(handlersLock);
    const auto it = handlers.entries.find(name);
    if (it == handlers.entries.end()) return;
    for (const auto& entry : it->second)
      callbacks.push_back(entry.second);
  }
  // Runs on the caller's thread: "connect" and "disconnect" come from Update, while an OPEN
  // message raises "open" from the receive path.
  for (const NamedCallback& callback : callbacks) {
    try {
      callback(detail);
    } catch (...) {  // NOLINT(bugprone-empty-catch): as for binary callbacks
    }
  }
}

void ByteSocketComponent::Emit(BytePacket& packet, bool enqueued) {
  // The type goes in front of what the caller wrote, matching the order OnMessage reads: type
  // first, then handler code, then payload.
  packet.WriteBefore(
      static_cast<std::int32_t>(enqueued ? EnginePacketType::ENQUEUED : EnginePacketType::MESSAGE));
  if (ws_) {
    ws_->Send(packet.bytes);
  } else {
    Raise("error", "socket not created");
  }
}

void ByteSocketComponent::Start() {
  instance = this;
  sid.clear();
  ws_ = std::make_unique<engine::WebSocketClient>(url);
  // The client and its callbacks are all set before Connect starts a thread that could trigger
  // them.
  client_ = ws_.get();
  ws_->onOpen = [this] { Raise("open", ""); };
  ws_->onMessage = [this](std::vector<std::uint8_t> raw) { OnMessage(raw); };
  ws_->onError = [this](std::string text) { Raise("error", text); };
  ws_->onClose = [this](int /*code*/, std::string reason) { Raise("close", reason); };
  // A pong control frame answers the round as well as an engine PONG message does.
  ws_->onPong = [this] { HandlePong(); };
  wsConnected = false;
  connected = false;
  if (autoConnect) Connect();
}

void ByteSocketComponent::Connect() {
  if (!ws_) return;
  // The exchange lets one caller through; a call while already connected changes nothing.
  if (connected.exchange(true)) return;
  // Threads of an earlier Close have seen it (or will at once) and are winding down.
  WakeSleepers();
  // Assigning a new thread over one that is still joinable would terminate the program, so
  // finished threads are joined first.
  if (socketThread.joinable()) socketThread.join();
  if (pingThread.joinable()) pingThread.join();
  if (keepAliveThread.joinable()) keepAliveThread.join();
  stopping = false;
  // Set before the thread exists, so StopThreads cannot take the new socket thread for a finished
  // one.
  socketDone = false;
  socketThread = std::thread([this] {
    SocketLoop();
    socketDone = true;
  });
  pingThread = std::thread([this] { PingLoop(); });
}

bool ByteSocketComponent::Sleep(std::chrono::milliseconds ms) {
  std::unique_lock lock(sleepLock);
  // The predicate is tested before waiting too, so a stop that has already happened returns at
  // once.
  sleepWake.wait_for(lock, ms, [this] { return stopping.load() || !connected.load(); });
  return !stopping.load() && connected.load();
}

void ByteSocketComponent::WakeSleepers() {
  { const std::scoped_lock lock(sleepLock); }
  sleepWake.notify_all();
}

void ByteSocketComponent::SocketLoop() {
  onConnected.Invoke();
  bool reconnect = false;
  const auto baseDelay = std::chrono::milliseconds(std::max(reconnectDelay, 1));
  auto retryDelay = baseDelay;
  while (connected && !stopping) {
    if (ws_->IsConnected()) {
      if (reconnect) onReconnected.Invoke();
      reconnect = false;
      retryDelay = baseDelay;
      Sleep(std::chrono::milliseconds(std::max(reconnectDelay, 1)));
    } else {
      const bool opened = ws_->Connect();
      // Set after the first attempt as well, so onReconnected also fires for the initial
      // connection, on the pass that finds the link up.
      reconnect = true;
      if (!opened) {
        // While the server is down, wait longer after each failure instead of spinning.
        Sleep(retryDelay);
        // With the default delay of 5 ms the waits run 5, 10, 20 and so on to 1280, then stay at
        // 2000.
        retryDelay = std::min(retryDelay * 2, std::chrono::milliseconds(kMaxReconnectDelayMs));
      }
    }
  }
  ws_->Close();
}

void ByteSocketComponent::PingLoop() {
  const std::chrono::milliseconds timeout = SecondsToMs(pingTimeout);
  const std::chrono::milliseconds interval = SecondsToMs(pingInterval);
  while (connected && !stopping) {
    // Update sets this flag, so pinging begins only after a frame has noticed the open link.
    if (!wsConnected) {
      Sleep(std::chrono::milliseconds(std::max(reconnectDelay, 1)));
      continue;
    }
    // The flags and start time are set before the ping goes out; a fast pong would otherwise be
    // overwritten.
    thPinging = true;
    thPong = false;
    pingStartNs = NowNs();
    ws_->Ping();
    // The wait ends on a pong, a lost link, the timeout or a stop, and a pong is noticed within
    // about 200 ms.
    while (ws_->IsConnected() && thPinging && connected && !stopping &&
           std::chrono::nanoseconds(NowNs() - pingStartNs.load()) < timeout) {
      Sleep(std::chrono::milliseconds(200));
    }
    if (!connected || stopping) break;
    // Closing an unanswered link makes SocketLoop see it as down and open it again.
    if (!thPong) ws_->Close();
    Sleep(interval);
  }
}

void ByteSocketComponent::SendPing() {
  // The thread stays joinable after its loop ends, so a second call does nothing until Connect or
  // StopThreads has joined it.
  if (!ws_ || keepAliveThread.joinable()) return;
  keepAliveThread = std::thread([this] { KeepAliveLoop(); });
}

void ByteSocketComponent::KeepAliveLoop() {
  // The packet is filled once and reused. Its leading 4 is already the MESSAGE type, so it is sent
  // directly, as Emit would add another prefix.
  if (ping.bytes.empty()) {
    ping.Write(std::int32_t{4});
    ping.Write(std::int32_t{5});
    ping.Write(std::int32_t{1});
  }
  while (connected && !stopping) {
    ws_->Send(ping.bytes);
    Sleep(std::chrono::milliseconds(2000));
  }
  if (stopping) return;
  ws_->SendText(kDisconnectText);
  connected = false;
}

void ByteSocketComponent::Close() {
  // The text goes first, because clearing `connected` lets SocketLoop close the link. Nothing is
  // joined here; Connect or StopThreads does that.
  if (ws_) ws_->SendText(kDisconnectText);
  connected = false;
  WakeSleepers();
}

void ByteSocketComponent::HandlePong() {
  const std::int64_t start = pingStartNs.load();
  // Zero means no ping has been sent, so there is no round to time. A start of 1,000,000,000 ns
  // and a pong at 1,045,000,000 give 45 ms.
  if (start != 0) {
    pingAmount = static_cast<float>(static_cast<double>(NowNs() - start) / 1.0e6);
  }
  thPong = true;
  thPinging = false;
}

void ByteSocketComponent::OnMessage(const std::vector<std::uint8_t>& raw) {
  std::shared_ptr<BytePacket> packet;
  try {
    packet = std::make_shared<BytePacket>(raw, true);
  } catch (const BytePacketError&) {
    return;  // shorter than the type: nothing to read
  }
  {
    const std::scoped_lock lock(historyLock);
    // Stored before the type is examined, so ignored types are kept too; the copy's cursor stands
    // at 4, just past the type.
    history_.push_front(*packet);
    if (history_.size() > static_cast<std::size_t>(kHistorySize)) history_.pop_back();
  }
  engine::Log::Info("received message > " + EnginePacketTypeName(packet->type));
  try {
    switch (packet->type) {
      case EnginePacketType::OPEN:
        Raise("open", "");
        break;
      case EnginePacketType::CLOSE:
        Raise("close", "");
        break;
      case EnginePacketType::PING:
        // `client_` is used because resetting `ws_` empties that pointer before the client's
        // destructor has joined the receiving thread.
        if (client_ != nullptr) client_->Pong();
        break;
      case EnginePacketType::PONG:
        HandlePong();
        break;
      case EnginePacketType::MESSAGE: {
        // This read moves the cursor from 4 to 8, where the payload starts and where Dispatch
        // rewinds to for each callback.
        const std::int32_t code = packet->ReadInt();
        Dispatch(BinaryIOEvent(code, packet));
        break;
      }
      case EnginePacketType::ENQUEUED: {
        engine::Log::Info("HandleMessage Called: " + packet->ToString());
        // Read before queueing, so a packet too short to hold a code throws and never enters the
        // queue.
        const std::int32_t code = packet->ReadInt();
        const std::scoped_lock lock(eventQueueLock);
        binEventQueue.emplace_back(code, packet);
        break;
      }
      default:
        break;
    }
  } catch (const BytePacketError&) {
    // A handler message without its code is dropped.
  }
}

void ByteSocketComponent::Update() {
  {
    const std::scoped_lock lock(eventQueueLock);
    while (!binEventQueue.empty()) {
      const BinaryIOEvent event = std::move(binEventQueue.front());
      binEventQueue.pop_front();
      Dispatch(event);
    }
  }
  const bool open = ws_ && ws_->IsConnected();
  // Only a change between two frames is announced; a link that drops and returns within one frame
  // raises nothing.
  if (open != wsConnected.load()) {
    wsConnected = open;
    Raise(open ? "connect" : "disconnect", "");
  }
}

std::vector<BytePacket> ByteSocketComponent::history() const {
  const std::scoped_lock lock(historyLock);
  return {history_.begin(), history_.end()};
}

void ByteSocketComponent::StopThreads() {
  // The flags must be set before the wake, since sleepers test them on waking. Do not call this
  // from one of the joined threads, which cannot join itself.
  stopping = true;
  connected = false;
  WakeSleepers();
  if (socketThread.joinable()) {
    // Close cancels a Connect the socket thread is blocked in; repeated in case the thread
    // was just about to start one.
    while (!socketDone) {
      ws_->Close();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    socketThread.join();
  }
  if (pingThread.joinable()) pingThread.join();
  if (keepAliveThread.joinable()) keepAliveThread.join();
}

void ByteSocketComponent::ShutdownSocket() {
  // The loops call through `ws_` without checking it, so they must have ended before it is freed.
  // A second call finds nothing to join or free.
  StopThreads();
  ws_.reset();
  client_ = nullptr;
}

void ByteSocketComponent::OnApplicationQuit() {
  if (connected) Close();
}

void ByteSocketComponent::OnDestroy() {
  // The WebSocket itself stays until the destructor or ShutdownSocket frees it.
  StopThreads();
  if (instance == this) instance = nullptr;
}

}  // namespace game
