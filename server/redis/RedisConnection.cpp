/*
 * Wraps one hiredis context so that failed calls surface as RedisError and replies free
 * themselves. Append only queues a command in the context's output buffer; Read sends what is
 * queued and blocks for the next reply, and Command is one of each. Replies arrive in the order
 * the commands were queued, so each Append needs its own Read before a Command can get the right
 * answer. Poll serves a subscriber, whose messages come without a request.
 */
#include "server/redis/RedisConnection.h"

#include <poll.h>
#include <sys/time.h>

#include <hiredis/hiredis.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace server {

void RedisReplyDeleter::operator()(redisReply* reply) const {
  freeReplyObject(reply);
}

std::string ReplyText(const redisReply& reply) {
  if (reply.type == REDIS_REPLY_STRING || reply.type == REDIS_REPLY_STATUS ||
      reply.type == REDIS_REPLY_ERROR) {
    // The explicit length keeps zero bytes inside a binary payload.
    return {reply.str, reply.len};
  }
  if (reply.type == REDIS_REPLY_INTEGER) return std::to_string(reply.integer);
  return {};
}

RedisConnection::~RedisConnection() {
  Close();
}

void RedisConnection::Close() {
  if (context_ != nullptr) redisFree(context_);
  context_ = nullptr;
}

// The context owns errstr, so its text is copied before Close frees it.
void RedisConnection::Fail(const std::string& what) {
  std::string why = what;
  if (context_ != nullptr && context_->err != 0) why += std::string(": ") + context_->errstr;
  Close();
  throw RedisError(why);
}

void RedisConnection::Connect(const RedisAddress& address, std::chrono::milliseconds timeout) {
  Close();
  timeval limit{};
  // hiredis takes seconds and microseconds apart: 1500 ms becomes tv_sec 1 and tv_usec 500000.
  limit.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  limit.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  context_ = redisConnectWithTimeout(address.host.c_str(), address.port, limit);
  if (context_ == nullptr) throw RedisError("cannot allocate a Redis connection");
  // A failed connect still returns a context holding the error; Fail reads it, then frees it.
  if (context_->err != 0) Fail("cannot connect to " + address.Printable());
  if (redisSetTimeout(context_, limit) != REDIS_OK) Fail("cannot set the Redis timeout");
  if (!address.password.empty()) Command({"AUTH", address.password});
}

namespace {

void Arguments(std::span<const std::string_view> args, std::vector<const char*>& pointers,
               std::vector<std::size_t>& lengths) {
  pointers.clear();
  lengths.clear();
  for (const std::string_view arg : args) {
    pointers.push_back(arg.data());
    lengths.push_back(arg.size());
  }
}

}  // namespace

RedisReply RedisConnection::Command(std::span<const std::string_view> args) {
  Append(args);
  return Read();
}

RedisReply RedisConnection::Command(std::initializer_list<std::string_view> args) {
  return Command(std::span(args.begin(), args.size()));
}

void RedisConnection::Append(std::span<const std::string_view> args) {
  if (context_ == nullptr) throw RedisError("not connected to Redis");
  // Reused between calls to save allocations. The pointers borrow the caller's bytes, which
  // hiredis copies into its output buffer before the append returns.
  thread_local std::vector<const char*> pointers;
  thread_local std::vector<std::size_t> lengths;
  Arguments(args, pointers, lengths);
  if (redisAppendCommandArgv(context_, static_cast<int>(args.size()), pointers.data(),
                             lengths.data()) != REDIS_OK) {
    Fail("cannot queue a Redis command");
  }
}

void RedisConnection::Append(std::initializer_list<std::string_view> args) {
  Append(std::span(args.begin(), args.size()));
}

RedisReply RedisConnection::Read() {
  if (context_ == nullptr) throw RedisError("not connected to Redis");
  void* raw = nullptr;
  if (redisGetReply(context_, &raw) != REDIS_OK || raw == nullptr) Fail("Redis went away");
  // Owned before the type check, so the throw below frees it too.
  RedisReply reply(static_cast<redisReply*>(raw));
  if (reply->type == REDIS_REPLY_ERROR) {
    // The connection itself is fine; the command was wrong, which is ours to fix.
    throw RedisError("Redis refused a command: " + ReplyText(*reply));
  }
  return reply;
}

RedisReply RedisConnection::Poll(std::chrono::milliseconds wait) {
  if (context_ == nullptr) throw RedisError("not connected to Redis");
  void* raw = nullptr;
  // One socket read can bring several replies. Those already buffered are handed out first, since
  // poll would not report them and they would wait for new traffic.
  if (redisGetReplyFromReader(context_, &raw) != REDIS_OK) Fail("Redis sent garbage");
  if (raw != nullptr) return RedisReply(static_cast<redisReply*>(raw));
  pollfd watch{context_->fd, POLLIN, 0};
  const int ready = ::poll(&watch, 1, static_cast<int>(wait.count()));
  if (ready < 0 && errno != EINTR) Fail(fmt::format("poll failed: {}", std::strerror(errno)));
  // A signal (EINTR) counts as a quiet wait, so null can come back before the full wait has
  // passed.
  if (ready <= 0) return nullptr;
  if (redisBufferRead(context_) != REDIS_OK) Fail("Redis went away");
  if (redisGetReplyFromReader(context_, &raw) != REDIS_OK) Fail("Redis sent garbage");
  // Still null when only part of a reply has arrived; the reader keeps those bytes for the next
  // call.
  return RedisReply(static_cast<redisReply*>(raw));
}

}  // namespace server
