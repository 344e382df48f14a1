#include "server/redis/RedisRelay.h"

#include <pthread.h>

#include <hiredis/hiredis.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

namespace server {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::string_view kChannel = "corvantel:relay";
// Past this the writer sends what it has and starts another frame.
constexpr std::size_t kMaxFrameBytes = std::size_t{512} * 1024;
// What may wait for the writer; beyond it messages are dropped (counted), as a slow client's.
constexpr std::size_t kMaxQueuedBytes = std::size_t{64} * 1024 * 1024;
// How long the list of every room may be reused before asking Redis again.
constexpr auto kRoomListCache = 200ms;

// Record kinds beyond the room messages of RelayKind.
constexpr char kState = 'S';     // every object of the sending process
constexpr char kAskState = 'Q';  // every process answers with its state
constexpr char kBye = 'B';       // the sending process is leaving

// Keys. room:<name> is a hash of "capacity", "order" and "p:<process>" = that process's seats;
// rooms:all and rooms:open are sorted sets of room names by creation order (open: a seat is
// free); procs is the set of registered processes, proc:<id> each one's heartbeat (expires).
constexpr std::string_view kSeated = R"lua(
local function seated(key)
  local fields = redis.call('HGETALL', key)
  local total = 0
  for i = 1, #fields, 2 do
    if string.sub(fields[i], 1, 2) == 'p:' then total = total + tonumber(fields[i + 1]) end
  end
  return total
end
local function settle(name)
  local key = 'room:' .. name
  local total = seated(key)
  local capacity = tonumber(redis.call('HGET', key, 'capacity'))
  if total <= 0 or not capacity then
    redis.call('DEL', key)
    redis.call('ZREM', 'rooms:all', name)
    redis.call('ZREM', 'rooms:open', name)
    return 0
  end
  local order = redis.call('HGET', key, 'order')
  if total < capacity then redis.call('ZADD', 'rooms:open', order, name)
  else redis.call('ZREM', 'rooms:open', name) end
  return total
end
)lua";

// ARGV: process, capacity of a new room. Returns the room's name.
constexpr std::string_view kTakeSeat = R"lua(
local process, capacity = ARGV[1], tonumber(ARGV[2])
for _, name in ipairs(redis.call('ZRANGE', 'rooms:open', 0, 15)) do
  local key = 'room:' .. name
  local limit = tonumber(redis.call('HGET', key, 'capacity'))
  if limit and seated(key) < limit then
    redis.call('HINCRBY', key, 'p:' .. process, 1)
    settle(name)
    return name
  end
  settle(name)
end
local n = redis.call('INCR', 'rooms:next')
while redis.call('EXISTS', 'room:Sala ' .. n) == 1 do n = redis.call('INCR', 'rooms:next') end
local name = 'Sala ' .. n
redis.call('HSET', 'room:' .. name, 'capacity', capacity, 'order', n, 'p:' .. process, 1)
redis.call('ZADD', 'rooms:all', n, name)
settle(name)
return name
)lua";

// ARGV: process, the room's name. Returns 1 with a seat taken there, 0 when it is full or gone.
constexpr std::string_view kTakeNamedSeat = R"lua(
local process, name = ARGV[1], ARGV[2]
local key = 'room:' .. name
local limit = tonumber(redis.call('HGET', key, 'capacity'))
if not limit or seated(key) >= limit then return 0 end
redis.call('HINCRBY', key, 'p:' .. process, 1)
settle(name)
return 1
)lua";

// ARGV: process, room, this process's seats there, capacity should the room be new to Redis
// (registering again after Redis lost it). Returns the room's seats over every process.
constexpr std::string_view kSetSeats = R"lua(
local process, name, count, capacity = ARGV[1], ARGV[2], tonumber(ARGV[3]), ARGV[4]
local key = 'room:' .. name
if count > 0 then redis.call('HSET', key, 'p:' .. process, count)
else redis.call('HDEL', key, 'p:' .. process) end
if count > 0 and not redis.call('HGET', key, 'order') then
  local number = tonumber(string.match(name, '^Sala (%d+)$'))
  local order
  if number then
    if number > tonumber(redis.call('GET', 'rooms:next') or '0') then
      redis.call('SET', 'rooms:next', number)
    end
    order = number
  else
    order = redis.call('INCR', 'rooms:next')
  end
  redis.call('HSET', key, 'capacity', capacity, 'order', order)
  redis.call('ZADD', 'rooms:all', order, name)
end
return settle(name)
)lua";

// Frees the seats of every registered process whose heartbeat has expired. Returns their ids.
constexpr std::string_view kReap = R"lua(
local gone = {}
for _, process in ipairs(redis.call('SMEMBERS', 'procs')) do
  if redis.call('EXISTS', 'proc:' .. process) == 0 then
    redis.call('SREM', 'procs', process)
    table.insert(gone, process)
  end
end
if #gone == 0 then return gone end
for _, name in ipairs(redis.call('ZRANGE', 'rooms:all', 0, -1)) do
  for _, process in ipairs(gone) do redis.call('HDEL', 'room:' .. name, 'p:' .. process) end
  settle(name)
end
return gone
)lua";

// Every room: name, capacity, seats, in creation order.
constexpr std::string_view kList = R"lua(
local out = {}
for _, name in ipairs(redis.call('ZRANGE', 'rooms:all', 0, -1)) do
  local key = 'room:' .. name
  local capacity = redis.call('HGET', key, 'capacity')
  if capacity then
    table.insert(out, name)
    table.insert(out, tonumber(capacity))
    table.insert(out, seated(key))
  end
end
return out
)lua";

std::string Script(std::string_view body) {
  return std::string(kSeated) + std::string(body);
}

const std::string& TakeSeatScript() {
  static const std::string script = Script(kTakeSeat);
  return script;
}
const std::string& TakeNamedSeatScript() {
  static const std::string script = Script(kTakeNamedSeat);
  return script;
}
const std::string& SetSeatsScript() {
  static const std::string script = Script(kSetSeats);
  return script;
}
const std::string& ReapScript() {
  static const std::string script = Script(kReap);
  return script;
}
const std::string& ListScript() {
  static const std::string script = Script(kList);
  return script;
}

// Frames: u8 version 1, u8 length and the sender's id, then records of u8 kind, u16 length and
// the room's name, u32 length and the message. All little-endian.
constexpr std::uint8_t kFrameVersion = 1;

void PutU16(std::string& out, std::size_t value) {
  out.push_back(static_cast<char>(value & 0xFFU));
  out.push_back(static_cast<char>((value >> 8) & 0xFFU));
}

void PutU32(std::string& out, std::size_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFU));
}

// Reads a frame, refusing anything cut short.
class FrameReader {
 public:
  explicit FrameReader(std::string_view data) : data_(data) {}
  bool done() const { return at_ >= data_.size(); }
  std::uint32_t Int(int bytes) {
    Need(static_cast<std::size_t>(bytes));
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      value |= static_cast<std::uint32_t>(static_cast<unsigned char>(data_[at_ + i])) << (8 * i);
    }
    at_ += static_cast<std::size_t>(bytes);
    return value;
  }
  std::string_view Bytes(std::size_t count) {
    Need(count);
    const std::string_view out = data_.substr(at_, count);
    at_ += count;
    return out;
  }

 private:
  void Need(std::size_t count) const {
    if (data_.size() - at_ < count) throw std::out_of_range("cut frame");
  }
  std::string_view data_;
  std::size_t at_ = 0;
};

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

Message MessageOf(std::string_view text) {
  const std::span<const std::uint8_t> bytes = AsBytes(text);
  return std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
}

// Named threads show in top -H and in a debugger; names are at most 15 characters.
void NameThread(const char* name) {
  ::pthread_setname_np(::pthread_self(), name);
}

std::string_view Text(const Message& message) {
  return {reinterpret_cast<const char*>(message->data()), message->size()};
}

}  // namespace

RedisRelay::RedisRelay(RedisRelayOptions options, LogLine log)
    : options_(std::move(options)), log_(std::move(log)) {}

RedisRelay::~RedisRelay() {
  Stop();
}

void RedisRelay::Start(RoomHub& hub) {
  hub_ = &hub;
  id_ = hub.processId();
  procKey_ = "proc:" + id_;
  heartbeatThread_ = std::thread([this] { HeartbeatLoop(); });
  writerThread_ = std::thread([this] { WriterLoop(); });
  subscriberThread_ = std::thread([this] { SubscriberLoop(); });
}

void RedisRelay::Stop() {
  if (stopped_.exchange(true) || hub_ == nullptr) return;
  {
    const std::lock_guard lock(stateMutex_);
    stopping_ = true;
  }
  stateChanged_.notify_all();
  queueReady_.notify_all();
  // The writer sends what is queued (the removals of the last clients) before it ends.
  if (writerThread_.joinable()) writerThread_.join();
  if (subscriberThread_.joinable()) subscriberThread_.join();
  if (heartbeatThread_.joinable()) heartbeatThread_.join();
  if (up_.exchange(false)) {
    try {
      std::string frame;
      frame.push_back(static_cast<char>(kFrameVersion));
      frame.push_back(static_cast<char>(id_.size()));
      frame += id_;
      frame.push_back(kBye);
      PutU16(frame, 0);
      PutU32(frame, 0);
      heartbeatConnection_.Command({"PUBLISH", kChannel, frame});
      // Without its heartbeat the process is reaped at once: its seats are free.
      heartbeatConnection_.Command({"DEL", procKey_});
      heartbeatConnection_.Command({"EVAL", ReapScript(), "0"});
      log_("redis: left the shared rooms");
    } catch (const RedisError& failure) {
      log_(fmt::format("redis: could not say goodbye ({}); the others will notice in {} ms",
                       failure.what(), options_.expiry.count()));
    }
  }
  heartbeatConnection_.Close();
  const std::lock_guard seats(seatMutex_);
  seatConnection_.Close();
}

bool RedisRelay::WaitUntilUp(std::chrono::milliseconds limit) const {
  const auto deadline = Clock::now() + limit;
  while (!up_ && Clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  return up_;
}

std::unique_lock<std::mutex> RedisRelay::LockSeats() {
  return std::unique_lock(seatMutex_);
}

std::optional<bool> RedisRelay::TakeNamedSeat(const std::string& room) {
  if (!up_ || !seatConnection_.connected()) return std::nullopt;
  try {
    const RedisReply reply =
        seatConnection_.Command({"EVAL", TakeNamedSeatScript(), "0", id_, room});
    return reply->type == REDIS_REPLY_INTEGER && reply->integer == 1;
  } catch (const RedisError& failure) {
    MarkDown(failure.what());
    return std::nullopt;
  }
}

std::optional<std::string> RedisRelay::TakeSeat(int capacity) {
  if (!up_ || !seatConnection_.connected()) return std::nullopt;
  try {
    const RedisReply reply = seatConnection_.Command(
        {"EVAL", TakeSeatScript(), "0", id_, std::to_string(std::max(1, capacity))});
    return ReplyText(*reply);
  } catch (const RedisError& failure) {
    MarkDown(failure.what());
    return std::nullopt;
  }
}

void RedisRelay::SetSeats(const std::string& room, int count, int capacity) {
  if (!up_ || !seatConnection_.connected()) return;  // registering again sets every count
  try {
    seatConnection_.Command({"EVAL", SetSeatsScript(), "0", id_, room,
                             std::to_string(std::max(0, count)), std::to_string(capacity)});
  } catch (const RedisError& failure) {
    MarkDown(failure.what());
  }
}

void RedisRelay::Publish(const std::string& room, RelayKind kind, const Message& message) {
  if (!up_ || stopping_) return;  // the others learn the state when it is back
  Enqueue(Record{static_cast<char>(kind), room, message});
}

void RedisRelay::Enqueue(Record record) {
  {
    const std::lock_guard lock(queueMutex_);
    const std::size_t bytes = record.room.size() + (record.message ? record.message->size() : 0);
    if (queuedBytes_ + bytes > kMaxQueuedBytes) {
      dropped_.fetch_add(1);
      return;
    }
    queuedBytes_ += bytes;
    queue_.push_back(std::move(record));
  }
  queueReady_.notify_one();
}

std::optional<std::vector<RoomInfo>> RedisRelay::Rooms() {
  if (!up_) return std::nullopt;
  std::uint64_t generation = 0;
  {
    const std::lock_guard lock(stateMutex_);
    generation = generation_;
  }
  const std::lock_guard lock(queryMutex_);
  if (cachedRooms_ && cachedGeneration_ == generation &&
      Clock::now() - cachedAt_ < kRoomListCache) {
    return cachedRooms_;
  }
  try {
    // A connection from before Redis went away is dead even if it does not know it yet.
    if (!queryConnection_.connected() || queryGeneration_ != generation) {
      queryConnection_.Connect(options_.address, options_.timeout);
      queryGeneration_ = generation;
    }
    const RedisReply reply = queryConnection_.Command({"EVAL", ListScript(), "0"});
    std::vector<RoomInfo> rooms;
    for (std::size_t i = 0; i + 2 < reply->elements; i += 3) {
      rooms.push_back(RoomInfo{ReplyText(*reply->element[i]),
                               static_cast<int>(reply->element[i + 1]->integer),
                               static_cast<int>(reply->element[i + 2]->integer)});
    }
    cachedRooms_ = std::move(rooms);
    cachedAt_ = Clock::now();
    cachedGeneration_ = generation;
    return cachedRooms_;
  } catch (const RedisError& failure) {
    queryConnection_.Close();
    MarkDown(failure.what());
    return std::nullopt;
  }
}

void RedisRelay::MarkDown(std::string_view why) {
  if (!up_.exchange(false)) return;
  log_(fmt::format("redis: lost {} ({}); serving this process's rooms alone until it is back",
                   options_.address.Printable(), why));
  stateChanged_.notify_all();
}

bool RedisRelay::Reconnect() {
  try {
    heartbeatConnection_.Connect(options_.address, options_.timeout);
    heartbeatConnection_.Command({"PING"});
  } catch (const RedisError&) {
    heartbeatConnection_.Close();
    return false;
  }
  std::uint64_t generation = 0;
  {
    const std::lock_guard lock(stateMutex_);
    generation = ++generation_;
  }
  stateChanged_.notify_all();
  queueReady_.notify_all();
  // What the others publish in answer to our request must find us listening.
  std::unique_lock lock(stateMutex_);
  const bool listening = stateChanged_.wait_for(
      lock, options_.timeout * 2, [&] { return stopping_ || subscribedGeneration_ == generation; });
  if (!listening || stopping_) return false;
  upSince_ = Clock::now();
  return true;
}

void RedisRelay::Register(bool again) {
  std::vector<RoomInfo> ours;
  {
    const std::unique_lock seats = LockSeats();
    seatConnection_.Connect(options_.address, options_.timeout);
    heartbeatConnection_.Command(
        {"SET", procKey_, options_.advertise, "PX", std::to_string(options_.expiry.count())});
    heartbeatConnection_.Command({"SADD", "procs", id_});
    up_ = true;
    ours = hub_->ShareRooms();
    for (const RoomInfo& room : ours) {
      seatConnection_.Command({"EVAL", SetSeatsScript(), "0", id_, room.name,
                               std::to_string(room.count), std::to_string(room.capacity)});
    }
  }
  PublishState();
  Enqueue(Record{kAskState, {}, nullptr});
  log_(again ? fmt::format("redis: {} is back; registered this process again with {} rooms",
                           options_.address.Printable(), ours.size())
             : fmt::format("redis: sharing rooms through {} as process {}",
                           options_.address.Printable(), id_));
}

void RedisRelay::PublishState() {
  std::string body;
  for (const RoomHub::SharedObject& object : hub_->OwnObjects()) {
    PutU16(body, object.room.size());
    body += object.room;
    PutU32(body, object.added->size());
    body += Text(object.added);
  }
  Enqueue(Record{kState, {}, MessageOf(body)});
}

void RedisRelay::Beat() {
  const RedisReply previous = heartbeatConnection_.Command(
      {"SET", procKey_, options_.advertise, "PX", std::to_string(options_.expiry.count()), "GET"});
  heartbeatConnection_.Command({"SADD", "procs", id_});
  if (previous->type == REDIS_REPLY_NIL) {
    // We were silent too long and may have been reaped: put our seats and objects back.
    log_("redis: this process's heartbeat had expired");
    Register(true);
  }
  const RedisReply reaped = heartbeatConnection_.Command({"EVAL", ReapScript(), "0"});
  for (std::size_t i = 0; i < reaped->elements; ++i) {
    log_(fmt::format("redis: process {} stopped; its seats are free",
                     ReplyText(*reaped->element[i])));
  }
  // A process that died (or was lost with Redis and never came back) leaves its objects with
  // us: take them away from our clients once its heartbeat is gone. Right after we came back
  // the others may not have registered again yet.
  if (Clock::now() - upSince_ < options_.expiry) return;
  for (const std::string& process : hub_->RemoteProcesses()) {
    const RedisReply alive = heartbeatConnection_.Command({"EXISTS", "proc:" + process});
    if (alive->integer != 0) continue;
    hub_->ApplyState(process, {});
    log_(fmt::format("redis: process {} stopped; its objects are gone", process));
  }
}

void RedisRelay::HeartbeatLoop() {
  NameThread("redis-heartbeat");
  while (!stopping_) {
    if (!up_) {
      if (Reconnect()) {
        try {
          Register(everUp_);
          everUp_ = true;
        } catch (const RedisError& failure) {
          MarkDown(failure.what());
        }
      } else if (!everUp_ && !toldUnreachable_) {
        toldUnreachable_ = true;
        log_(fmt::format("redis: cannot reach {}; serving this process's rooms alone until it can",
                         options_.address.Printable()));
      }
    } else {
      try {
        Beat();
      } catch (const RedisError& failure) {
        MarkDown(failure.what());
      }
    }
    std::unique_lock lock(stateMutex_);
    const auto wait = up_ ? options_.heartbeat : options_.heartbeat / 2;
    stateChanged_.wait_for(lock, wait, [&] { return stopping_.load(); });
  }
}

void RedisRelay::WriterLoop() {
  NameThread("redis-writer");
  RedisConnection connection;
  std::uint64_t connectedGeneration = 0;
  std::vector<Record> batch;
  std::string frame;
  while (true) {
    {
      std::unique_lock lock(queueMutex_);
      queueReady_.wait_for(lock, 200ms, [&] { return !queue_.empty() || stopping_; });
      batch.swap(queue_);
      queuedBytes_ = 0;
    }
    if (batch.empty()) {
      if (stopping_) return;
      continue;
    }
    std::uint64_t generation = 0;
    {
      const std::lock_guard lock(stateMutex_);
      generation = generation_;
    }
    if (!up_) {
      // Redis is away: what was said meanwhile reaches the others as our state later.
      dropped_.fetch_add(batch.size());
      batch.clear();
      if (stopping_) return;
      continue;
    }
    try {
      if (!connection.connected() || connectedGeneration != generation) {
        connection.Connect(options_.address, options_.timeout);
        connectedGeneration = generation;
      }
      std::size_t frames = 0;
      const auto flush = [&] {
        connection.Append({"PUBLISH", kChannel, frame});
        ++frames;
        frame.clear();
      };
      for (const Record& record : batch) {
        if (frame.empty()) {
          frame.push_back(static_cast<char>(kFrameVersion));
          frame.push_back(static_cast<char>(id_.size()));
          frame += id_;
        }
        frame.push_back(record.kind);
        PutU16(frame, record.room.size());
        frame += record.room;
        const std::string_view bytes = record.message ? Text(record.message) : std::string_view{};
        PutU32(frame, bytes.size());
        frame += bytes;
        if (frame.size() >= kMaxFrameBytes) flush();
      }
      if (!frame.empty()) flush();
      for (std::size_t i = 0; i < frames; ++i)
        connection.Read();
      published_.fetch_add(batch.size());
    } catch (const RedisError& failure) {
      frame.clear();
      dropped_.fetch_add(batch.size());
      connection.Close();
      MarkDown(failure.what());
    }
    batch.clear();
  }
}

void RedisRelay::SubscriberLoop() {
  NameThread("redis-listener");
  RedisConnection connection;
  std::uint64_t listening = 0;
  while (!stopping_) {
    std::uint64_t generation = 0;
    {
      std::unique_lock lock(stateMutex_);
      // Wait for the heartbeat thread's next successful connection.
      stateChanged_.wait_for(lock, 500ms, [&] {
        return stopping_ || (generation_ != listening && generation_ != 0) ||
               (connection.connected() && up_);
      });
      generation = generation_;
    }
    if (stopping_) return;
    try {
      if (generation != listening) {
        connection.Connect(options_.address, options_.timeout);
        connection.Command({"SUBSCRIBE", kChannel});
        listening = generation;
        {
          const std::lock_guard lock(stateMutex_);
          subscribedGeneration_ = generation;
        }
        stateChanged_.notify_all();
      }
      if (!connection.connected()) continue;
      // Read until the next check for a stop or a new connection.
      for (int i = 0; i < 64 && !stopping_; ++i) {
        const RedisReply reply = connection.Poll(100ms);
        if (!reply) break;
        if (reply->type != REDIS_REPLY_ARRAY || reply->elements != 3) continue;
        if (ReplyText(*reply->element[0]) != "message") continue;
        const redisReply& payload = *reply->element[2];
        OnFrame(std::string_view(payload.str, payload.len));
      }
    } catch (const RedisError& failure) {
      connection.Close();
      MarkDown(failure.what());
    }
  }
}

void RedisRelay::OnFrame(std::string_view data) {
  try {
    FrameReader frame(data);
    if (frame.Int(1) != kFrameVersion) return;
    const std::string_view process = frame.Bytes(frame.Int(1));
    if (process == id_) return;  // ours, delivered here already
    while (!frame.done()) {
      const char kind = static_cast<char>(frame.Int(1));
      const std::string_view room = frame.Bytes(frame.Int(2));
      const std::string_view message = frame.Bytes(frame.Int(4));
      switch (kind) {
        case static_cast<char>(RelayKind::kAdd):
        case static_cast<char>(RelayKind::kUpdate):
        case static_cast<char>(RelayKind::kRemove):
          hub_->ApplyRemote(process, room, static_cast<RelayKind>(kind), AsBytes(message));
          break;
        case kState: {
          std::vector<RoomHub::SharedObject> objects;
          FrameReader state(message);
          while (!state.done()) {
            const std::string_view name = state.Bytes(state.Int(2));
            const std::string_view added = state.Bytes(state.Int(4));
            objects.push_back(RoomHub::SharedObject{std::string(name), MessageOf(added)});
          }
          hub_->ApplyState(process, objects);
          break;
        }
        case kAskState:
          PublishState();
          break;
        case kBye:
          hub_->ApplyState(process, {});
          break;
        default:
          break;  // a newer process's record: not ours to read
      }
    }
  } catch (const std::out_of_range&) {
    log_("redis: dropped a cut frame");
  }
}

}  // namespace server
