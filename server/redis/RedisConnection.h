#pragma once

#include <chrono>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "server/redis/RedisAddress.h"

struct redisContext;
struct redisReply;

namespace server {

// One reply, freed with it.
struct RedisReplyDeleter {
  void operator()(redisReply* reply) const;
};
using RedisReply = std::unique_ptr<redisReply, RedisReplyDeleter>;

// A blocking hiredis connection with timeouts, owned by one thread at a time. Any failure
// (refused, timed out, a lost connection, an error reply where none is expected) throws
// RedisError; after that the connection is closed and Connect must be called again.
class RedisConnection {
 public:
  RedisConnection() = default;
  ~RedisConnection();
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  // Connects (and authenticates) within `timeout`; commands then time out after `timeout` too.
  void Connect(const RedisAddress& address, std::chrono::milliseconds timeout);
  void Close();
  bool connected() const { return context_ != nullptr; }

  // One command, binary-safe arguments; an error reply throws.
  RedisReply Command(std::span<const std::string_view> args);
  RedisReply Command(std::initializer_list<std::string_view> args);
  // Pipelining: queue commands, then read their replies in order.
  void Append(std::span<const std::string_view> args);
  void Append(std::initializer_list<std::string_view> args);
  RedisReply Read();

  // For a subscriber: the next pushed reply, or null when none came within `wait`.
  RedisReply Poll(std::chrono::milliseconds wait);

 private:
  [[noreturn]] void Fail(const std::string& what);

  redisContext* context_ = nullptr;
};

// Why a Redis call failed.
class RedisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text of a string or status reply; empty for nil.
std::string ReplyText(const redisReply& reply);

}  // namespace server
