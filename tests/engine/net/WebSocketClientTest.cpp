/*
 * Exercises a WebSocket client from the outside, against an in-process echo server, raw TCP and
 * HTTP servers, and Python peers that stall, stay silent or play scripted frames. The usual test
 * builds a client, hands its callbacks to a Recorder, sets limits, connects, then waits on the
 * Recorder's fields until the client's receiving thread has reported what is expected. The
 * Recorder is declared after the client, so it is destroyed first and closes the client while its
 * own fields still exist. A test that assigns a callback after building the Recorder replaces the
 * recording one, and the matching field then stays unchanged. The frame helpers write a byte
 * stream to a file for a peer to send, and read back the lines that peer recorded.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/WebSocketClient.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/RawTcpServer.h"
#include "tests/support/SelfSignedCertificate.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebSocketEchoServer.h"

namespace {

using engine::WebSocketClient;
using testing::HasSubstr;
using testing::Not;
using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// Everything a client reports, gathered from its receiving thread.
class Recorder {
 public:
  // Takes over the client's five callbacks, so it must be built before Connect; otherwise an early
  // event such as onOpen would go uncounted. A test may overwrite one of them afterwards, still
  // before connecting.
  explicit Recorder(WebSocketClient& client) : client_(client) {
    client.onOpen = [this] { Record([this] { ++opens; }); };
    client.onMessage = [this](Bytes bytes) {
      Record([this, &bytes] { messages.push_back(std::move(bytes)); });
    };
    client.onError = [this](std::string text) {
      Record([this, &text] { errors.push_back(std::move(text)); });
    };
    client.onClose = [this, &client](int code, std::string reason) {
      // Sampled before the recorder's lock is taken, so this call into the client does not run
      // with that lock held. The value shows whether the client already counts as disconnected
      // while onClose runs.
      const bool stillConnected = client.IsConnected();
      Record([&] {
        closes.push_back({code, std::move(reason)});
        connectedDuringClose = stillConnected;
      });
    };
    client.onPong = [this] { Record([this] { ++pongs; }); };
  }
  // The callbacks point here: close (and so join) the client before they dangle.
  ~Recorder() { client_.Close(); }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Waits (bounded) until `ready` holds; `ready` runs under the recorder's lock.
  bool WaitFor(const std::function<bool()>& ready) {
    std::unique_lock lock(mutex);
    // Returns the last result of `ready`, so false means the 20 seconds ran out. The predicate
    // must read the fields directly: calling Locked from it would take the same non-recursive
    // mutex twice.
    return changed.wait_for(lock, std::chrono::seconds(20), ready);
  }

  template <class Fn>
  auto Locked(Fn fn) {
    // `fn` must not call WaitFor or Locked again, since the mutex is not recursive. The plain
    // `auto` return hands back a copy, which stays usable after the lock is gone. An ASSERT inside
    // `fn` leaves only that lambda, not the test, so it mainly guards the indexing that follows
    // it.
    const std::lock_guard lock(mutex);
    return fn();
  }

  struct Close {
    int code = 0;
    std::string reason;
  };

  std::mutex mutex;  // guards every field below
  std::condition_variable changed;
  int opens = 0;
  int pongs = 0;
  std::vector<Bytes> messages;
  std::vector<std::string> errors;
  std::vector<Close> closes;
  // Starts as true so that a test expecting false also proves that onClose ran and stored its
  // sample.
  bool connectedDuringClose = true;

 private:
  WebSocketClient& client_;

  template <class Fn>
  void Record(Fn fn) {
    {
      // The lock ends with this block, before the notification, so a woken waiter does not run
      // straight into a mutex still held here.
      const std::lock_guard lock(mutex);
      fn();
    }
    changed.notify_all();
  }
};

// GoogleTest builds a new fixture for each test, so the server's accepted() count starts afresh.
// As a fixture member the server also outlives the clients, which are locals of the test bodies.
class WebSocketClientTest : public testing::Test {
 protected:
  testing_support::WebSocketEchoServer server;
};

TEST_F(WebSocketClientTest, BinaryAndTextMessagesMakeTheRoundTrip) {
  WebSocketClient client(server.Url());
  Recorder recorder(client);
  ASSERT_TRUE(client.Connect());
  EXPECT_TRUE(client.IsConnected());
  // Read without waiting: onOpen has to have finished by the time Connect returns.
  EXPECT_EQ(recorder.Locked([&] { return recorder.opens; }), 1);

  // Zero bytes at both ends and values above 0x7F would expose any handling of the payload as a
  // terminated string or as signed characters.
  const Bytes binary = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF, 0x00};
  const std::array<std::uint8_t, 3> viaSpan = {9, 8, 7};
  EXPECT_TRUE(client.Send(binary));
  EXPECT_TRUE(client.SendText("olá, سيارة"));
  EXPECT_TRUE(client.Send(std::span<const std::uint8_t>(viaSpan)));

  // The echoes come back in sending order, so the three indexes below match the three sends: a
  // vector, a text and a span.
  ASSERT_TRUE(recorder.WaitFor([&] { return recorder.messages.size() == 3; }));
  recorder.Locked([&] {
    EXPECT_EQ(recorder.messages[0], binary);
    EXPECT_EQ(recorder.messages[1], ToBytes("olá, سيارة"));
    EXPECT_EQ(recorder.messages[2], Bytes(viaSpan.begin(), viaSpan.end()));
    EXPECT_THAT(recorder.errors, testing::IsEmpty());
  });
}

// A protocol's first message often goes out from onOpen (a join request), on the client's own
// thread while Connect has not returned yet; it must not be lost.
TEST_F(WebSocketClientTest, AMessageSentFromOnOpenIsDelivered) {
  // The send races with Connect's return, so one pass proves little; twenty fresh connections give
  // a bad interleaving more chances to show.
  for (int attempt = 0; attempt < 20; ++attempt) {
    WebSocketClient client(server.Url());
    Recorder recorder(client);
    std::atomic<bool> sent{false};
    // Replaces the recorder's onOpen, so `opens` stays 0 here. `sent` is atomic because it is
    // written on the client's thread and read on this one.
    client.onOpen = [&client, &sent] { sent = client.SendText("join"); };
    ASSERT_TRUE(client.Connect());
    EXPECT_TRUE(sent) << "attempt " << attempt;
    ASSERT_TRUE(recorder.WaitFor([&] { return !recorder.messages.empty(); }));
    recorder.Locked([&] { EXPECT_EQ(recorder.messages[0], ToBytes("join")); });
  }
}

TEST_F(WebSocketClientTest, MessagesFromFourThreadsArriveWholeAndInEachThreadsOrder) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 1000;
  WebSocketClient client(server.Url());
  Recorder recorder(client);
  ASSERT_TRUE(client.Connect());

  // Each message: thread, sequence number, then a body whose length and bytes follow from
  // both, so a message spliced with another cannot pass.
  const auto body = [](int thread, int seq) {
    // Body lengths run from 16 to 1515. Thread 2, seq 50 gives 50 * 37 + 2 * 11 = 1872, modulo
    // 1500 is 372, so the body has 388 bytes and the message 396; its first body byte is 2 * 31 +
    // 50 = 112.
    const std::size_t length = 16 + static_cast<std::size_t>((seq * 37 + thread * 11) % 1500);
    Bytes bytes(8 + length);
    std::memcpy(bytes.data(), &thread, 4);
    std::memcpy(bytes.data() + 4, &seq, 4);
    for (std::size_t i = 0; i < length; ++i) {
      bytes[8 + i] = static_cast<std::uint8_t>(thread * 31 + seq + static_cast<int>(i));
    }
    return bytes;
  };
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    // `t` is captured by value because the loop changes it while the threads run; `client` and
    // `body` can be references because the threads are joined before either goes away. The result
    // of Send is ignored: a dropped message shows up as a count that never reaches 4000.
    senders.emplace_back([&client, &body, t] {
      for (int seq = 0; seq < kPerThread; ++seq)
        client.Send(body(t, seq));
    });
  }
  for (std::thread& sender : senders)
    sender.join();

  ASSERT_TRUE(recorder.WaitFor(
      [&] { return recorder.messages.size() == static_cast<std::size_t>(kThreads) * kPerThread; }));
  // The next sequence number due from each thread. Threads may interleave freely, but within one
  // thread a gap, a repeat or a swap fails the comparison. With 4000 messages in all, that also
  // means 1000 from each.
  std::array<int, kThreads> next{};
  recorder.Locked([&] {
    for (const Bytes& message : recorder.messages) {
      // The eight header bytes must exist before they are copied out, and the thread number must
      // be in range before it indexes `next`.
      ASSERT_GE(message.size(), 8U);
      int thread = 0;
      int seq = 0;
      std::memcpy(&thread, message.data(), 4);
      std::memcpy(&seq, message.data() + 4, 4);
      ASSERT_GE(thread, 0);
      ASSERT_LT(thread, kThreads);
      ASSERT_EQ(seq, next[thread]) << "thread " << thread;
      ASSERT_EQ(message, body(thread, seq));
      ++next[thread];
    }
    EXPECT_THAT(recorder.errors, testing::IsEmpty());
  });
}

TEST_F(WebSocketClientTest, PingIsAnsweredWithAPongAndAnEmptyPongKeepsTheConnection) {
  WebSocketClient client(server.Url());
  Recorder recorder(client);
  ASSERT_TRUE(client.Connect());

  EXPECT_TRUE(client.Ping());
  EXPECT_TRUE(recorder.WaitFor([&] { return recorder.pongs == 1; }));

  // A pong that answers no ping is sent with no payload. The text after it travels on the same
  // stream, so its echo shows that the server got past the pong and kept the connection.
  EXPECT_TRUE(client.Pong());
  EXPECT_TRUE(client.SendText("still here"));
  ASSERT_TRUE(recorder.WaitFor([&] { return recorder.messages.size() == 1; }));
  EXPECT_TRUE(client.IsConnected());
}

TEST_F(WebSocketClientTest, ServerCloseRaisesCloseAndTheClientCanConnectAgain) {
  WebSocketClient client(server.Url());
  Recorder recorder(client);
  ASSERT_TRUE(client.Connect());

  server.CloseAll(4001, "room closed");
  ASSERT_TRUE(recorder.WaitFor([&] { return recorder.closes.size() == 1; }));
  // onClose stores the close and its IsConnected sample under one lock, so once the close is
  // visible the sample is too.
  recorder.Locked([&] {
    EXPECT_EQ(recorder.closes[0].code, 4001);
    EXPECT_EQ(recorder.closes[0].reason, "room closed");
    EXPECT_FALSE(recorder.connectedDuringClose);
  });
  EXPECT_FALSE(client.IsConnected());

  EXPECT_FALSE(client.SendText("into the void"));
  // Exactly one error: the server's close raised none of its own, and the refused send reported
  // its drop before returning false.
  recorder.Locked([&] {
    ASSERT_EQ(recorder.errors.size(), 1U);
    EXPECT_THAT(recorder.errors[0], HasSubstr("not open: message dropped"));
  });

  // The same client object reconnects with the callbacks it already has, which is why the recorder
  // goes on working and the server has accepted two connections at the end.
  ASSERT_TRUE(client.Connect());
  EXPECT_TRUE(client.SendText("back"));
  ASSERT_TRUE(recorder.WaitFor([&] { return recorder.messages.size() == 1; }));
  EXPECT_EQ(server.accepted(), 2);
}

TEST_F(WebSocketClientTest, CloseEndsWithANormalCodeFromAnyThreadAndFromACallback) {
  WebSocketClient client(server.Url());
  Recorder recorder(client);
  ASSERT_TRUE(client.Connect());
  client.Close();
  // A second Close must be harmless: the check below still finds a single close event. No wait is
  // needed, because Close called from outside the receiving thread returns only after joining it.
  client.Close();
  EXPECT_FALSE(client.IsConnected());
  recorder.Locked([&] {
    ASSERT_EQ(recorder.closes.size(), 1U);
    EXPECT_EQ(recorder.closes[0].code, 1000);
  });

  // Closing from the receiving thread only starts the close; it must not wait on itself.
  WebSocketClient fromCallback(server.Url());
  Recorder second(fromCallback);
  // Replaces the recording callback, so the echo of the text below triggers the close and
  // `second.messages` stays empty.
  fromCallback.onMessage = [&fromCallback](const Bytes&) { fromCallback.Close(); };
  ASSERT_TRUE(fromCallback.Connect());
  fromCallback.SendText("close me");
  ASSERT_TRUE(second.WaitFor([&] { return second.closes.size() == 1; }));
  EXPECT_EQ(second.Locked([&] { return second.closes[0].code; }), 1000);
  EXPECT_FALSE(fromCallback.IsConnected());
}

TEST_F(WebSocketClientTest, SendBeforeConnectIsDroppedAndReported) {
  WebSocketClient client(server.Url());
  Recorder recorder(client);
  EXPECT_FALSE(client.Send(Bytes{1, 2, 3}));
  EXPECT_FALSE(client.SendText("early"));
  EXPECT_FALSE(client.Ping());
  // One error per refused call, checked without waiting because no other thread is involved: each
  // call reports before it returns. The server's count of 0 shows that sending does not connect
  // implicitly.
  recorder.Locked([&] { EXPECT_EQ(recorder.errors.size(), 3U); });
  EXPECT_EQ(server.accepted(), 0);
}

TEST_F(WebSocketClientTest, ACallbackThatThrowsIsLoggedAndTheConnectionGoesOn) {
  const engine::LogCapture log;
  WebSocketClient client(server.Url());
  Recorder recorder(client);
  int calls = 0;  // receiving thread only, read after the close joined it
  // Takes the recorder's place, so `messages` cannot show progress in this test; the pong does
  // that instead.
  client.onMessage = [&](const Bytes&) {
    if (++calls == 1) throw std::runtime_error("handler blew up");
  };
  ASSERT_TRUE(client.Connect());
  client.SendText("one");
  client.SendText("two");
  // Sent after both texts, so its pong comes back after both echoes. Once it is recorded, the
  // second message has been handled despite the exception thrown by the first.
  client.Ping();
  ASSERT_TRUE(recorder.WaitFor([&] { return recorder.pongs == 1; }));
  client.Close();
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(log.Contains(engine::LogLevel::kException, "handler blew up"));
}

TEST_F(WebSocketClientTest, AMessageLargerThanTheBacklogBoundStillGoesAlone) {
  WebSocketClient client(server.Url());
  // The message below is four times this bound. An empty queue has to accept it anyway, or a
  // message above the bound could never be sent.
  client.SetMaxQueuedBytes(1024);
  Recorder recorder(client);
  ASSERT_TRUE(client.Connect());
  const Bytes big(4096, 0x42);
  EXPECT_TRUE(client.Send(big));
  ASSERT_TRUE(recorder.WaitFor([&] { return recorder.messages.size() == 1; }));
  EXPECT_EQ(recorder.Locked([&] { return recorder.messages[0]; }), big);
  // The echo has arrived, so the message has left the queue and its bytes must no longer be
  // counted.
  EXPECT_EQ(client.QueuedBytes(), 0U);
}

// A macro rather than a function, because GTEST_SKIP returns from the function it stands in and
// must therefore leave the test body itself. Use it right after creating the peer, before its URL
// is needed; inside a loop it ends the whole test, not one round.
#define SKIP_WITHOUT(peer) \
  if (!(peer).available()) GTEST_SKIP() << (peer).problem()

TEST(WebSocketPeerTest, SendsToAPeerThatStopsReadingAreRefusedOnceTheBacklogIsFull) {
  const testing_support::PythonPeer peer("stall");
  SKIP_WITHOUT(peer);
  // 262,144 bytes, against the 102,400,000 bytes that the loop tries to send. The surplus is there
  // to fill the socket buffers first, and then the client's own queue.
  constexpr std::size_t kBound = std::size_t{256} * 1024;
  WebSocketClient client(peer.Url());
  client.SetMaxQueuedBytes(kBound);
  Recorder recorder(client);
  ASSERT_TRUE(client.Connect());

  const Bytes message(1024, 0x17);
  int accepted = 0;
  int refused = 0;
  std::size_t largestBacklog = 0;
  for (int i = 0; i < 100'000; ++i) {
    if (client.Send(message)) {
      ++accepted;
    } else {
      ++refused;
    }
    largestBacklog = std::max(largestBacklog, client.QueuedBytes());
  }
  EXPECT_GT(refused, 0) << accepted << " accepted";
  // Sampled after each send, so the bound has to hold throughout the run and not just at the end.
  EXPECT_LE(largestBacklog, kBound);
  EXPECT_GT(client.QueuedBytes(), kBound / 2) << "the backlog is what waits on the peer";
  EXPECT_TRUE(client.IsConnected());
  // A send refused for a full backlog is told only by its return value; unlike a send on a closed
  // connection, it raises no onError.
  recorder.Locked([&] { EXPECT_THAT(recorder.errors, testing::IsEmpty()); });
}

TEST(WebSocketPeerTest, APeerThatNeverAnswersPingsEndsTheConnectionOnce) {
  const testing_support::PythonPeer peer("silent");
  SKIP_WITHOUT(peer);
  WebSocketClient client(peer.Url());
  client.SetIdleTimeout(0.5);
  Recorder recorder(client);
  ASSERT_TRUE(client.Connect());
  ASSERT_TRUE(recorder.WaitFor([&] { return !recorder.closes.empty(); }));
  EXPECT_FALSE(client.IsConnected());
  recorder.Locked([&] {
    ASSERT_EQ(recorder.closes.size(), 1U);
    // 1006 is the code the WebSocket standard reserves for a connection that ended without a close
    // frame. The error is read as soon as the close is visible, so the client has to report the
    // error before the close.
    EXPECT_EQ(recorder.closes[0].code, 1006);
    ASSERT_EQ(recorder.errors.size(), 1U);
    EXPECT_THAT(recorder.errors[0], HasSubstr("nothing arrived for 0.5 s"));
  });
}

TEST(WebSocketPeerTest, APeerClosingWhileOurWriteIsStuckEndsItAtOnceWithThePeersCode) {
  // The peer reads nothing and sends its close frame (1000, "bye") while our writes wait on
  // its window. The write deadline is far beyond the wait below: only the close can end it.
  const testing_support::PythonPeer peer("close-stalled");
  SKIP_WITHOUT(peer);
  WebSocketClient client(peer.Url());
  client.SetWriteTimeout(600.0);
  // Room for all 48 chunks of 1 MiB at once, so each Send below is accepted whether or not earlier
  // bytes have left.
  client.SetMaxQueuedBytes(std::size_t{64} * 1024 * 1024);
  Recorder recorder(client);
  ASSERT_TRUE(client.Connect());
  const Bytes chunk(std::size_t{1024} * 1024, 0x33);
  for (int i = 0; i < 48; ++i)
    EXPECT_TRUE(client.Send(chunk));
  ASSERT_TRUE(recorder.WaitFor([&] { return !recorder.closes.empty(); }));
  EXPECT_FALSE(client.IsConnected());
  // What was still queued is dropped with the connection and must not remain counted.
  EXPECT_EQ(client.QueuedBytes(), 0U);
  recorder.Locked([&] {
    ASSERT_EQ(recorder.closes.size(), 1U);
    EXPECT_EQ(recorder.closes[0].code, 1000);
    EXPECT_EQ(recorder.closes[0].reason, "bye");
    for (const std::string& error : recorder.errors)
      EXPECT_THAT(error, Not(HasSubstr("stalled")));
  });
}

TEST(WebSocketPeerTest, AWriteToAPeerThatStopsReadingEndsAtTheWriteDeadline) {
  const testing_support::PythonPeer peer("stall");
  SKIP_WITHOUT(peer);
  WebSocketClient client(peer.Url());
  // The same load as in the test before, but with a deadline well inside the recorder's 20 second
  // wait, so here it is the deadline that ends the connection.
  client.SetWriteTimeout(1.5);
  client.SetMaxQueuedBytes(std::size_t{64} * 1024 * 1024);
  Recorder recorder(client);
  ASSERT_TRUE(client.Connect());
  const Bytes chunk(std::size_t{1024} * 1024, 0x33);
  for (int i = 0; i < 48; ++i)
    EXPECT_TRUE(client.Send(chunk));
  ASSERT_TRUE(recorder.WaitFor([&] { return !recorder.closes.empty(); }));
  recorder.Locked([&] {
    ASSERT_EQ(recorder.closes.size(), 1U);
    // No close frame came from the peer, so the code is 1006. The first error must be the stall,
    // since that is the cause; later ones are allowed.
    EXPECT_EQ(recorder.closes[0].code, 1006);
    ASSERT_FALSE(recorder.errors.empty());
    EXPECT_THAT(recorder.errors[0], HasSubstr("stalled: the peer read nothing for 1.5 s"));
  });
}

TEST(WebSocketPeerTest, ANonAsciiPathIsSentPercentEncoded) {
  const testing_support::PythonPeer peer("path");
  SKIP_WITHOUT(peer);
  WebSocketClient client(peer.Url("/sala/ção?nome=é"));
  Recorder recorder(client);
  // The streamed part runs only when the assertion fails. It checks for an empty list first, so a
  // failure without a reported error still prints instead of indexing past the end.
  ASSERT_TRUE(client.Connect()) << recorder.Locked(
      [&] { return recorder.errors.empty() ? std::string() : recorder.errors[0]; });
  // The client sends nothing here: the peer itself reports the request path it received, as one
  // message.
  ASSERT_TRUE(recorder.WaitFor([&] { return recorder.messages.size() == 1; }));
  // Each non-ASCII character becomes its UTF-8 bytes, one escape per byte: ç is C3 A7, ã is C3 A3
  // and é is C3 A9. The separators `/`, `?` and `=` stay as they are.
  EXPECT_EQ(recorder.Locked([&] { return recorder.messages[0]; }),
            ToBytes("/sala/%C3%A7%C3%A3o?nome=%C3%A9"));
}

TEST(WebSocketPeerTest, MessagesFromFourThreadsMakeTheRoundTripOverTls) {
  const testing_support::SelfSignedCertificate certificate;
  const testing_support::PythonPeer peer("tls-echo", 30.0,
                                         {certificate.certificatePath(), certificate.keyPath()});
  SKIP_WITHOUT(peer);
  // The client trusts the system store only; point OpenSSL's default at this certificate.
  const char* const oldStore = std::getenv("SSL_CERT_FILE");
  // Copied into a string because the pointer from getenv may stop being valid once setenv changes
  // the variable. After that, `oldStore` is only compared with null, to tell an unset variable
  // from an empty one.
  const std::string restore = oldStore != nullptr ? oldStore : "";
  ::setenv("SSL_CERT_FILE", certificate.certificatePath().c_str(), 1);
  WebSocketClient client(peer.Url("/", true));
  Recorder recorder(client);
  // The result is kept and asserted only after the variable is restored. An ASSERT at this point
  // would return early and leave the changed store in place for the rest of the process.
  const bool connected = client.Connect();
  if (oldStore != nullptr) {
    ::setenv("SSL_CERT_FILE", restore.c_str(), 1);
  } else {
    ::unsetenv("SSL_CERT_FILE");
  }
  ASSERT_TRUE(connected) << recorder.Locked(
      [&] { return recorder.errors.empty() ? std::string() : recorder.errors[0]; });

  constexpr int kThreads = 4;
  constexpr int kPerThread = 300;
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&client, t] {
      for (int seq = 0; seq < kPerThread; ++seq) {
        // At least nine bytes, so the last one always lies behind the eight bytes of thread and
        // sequence number and still holds the fill value. Thread 3, seq 299 gives 308 bytes filled
        // with 302 modulo 256, which is 46.
        Bytes bytes(9 + static_cast<std::size_t>(seq % 700), static_cast<std::uint8_t>(t + seq));
        std::memcpy(bytes.data(), &t, 4);
        std::memcpy(bytes.data() + 4, &seq, 4);
        client.Send(bytes);
      }
    });
  }
  for (std::thread& sender : senders)
    sender.join();
  ASSERT_TRUE(recorder.WaitFor(
      [&] { return recorder.messages.size() == static_cast<std::size_t>(kThreads) * kPerThread; }));
  std::array<int, kThreads> next{};
  recorder.Locked([&] {
    for (const Bytes& message : recorder.messages) {
      int thread = 0;
      int seq = 0;
      std::memcpy(&thread, message.data(), 4);
      std::memcpy(&seq, message.data() + 4, 4);
      ASSERT_GE(thread, 0);
      ASSERT_LT(thread, kThreads);
      ASSERT_EQ(seq, next[thread]);
      ASSERT_EQ(message.size(), 9 + static_cast<std::size_t>(seq % 700));
      ASSERT_EQ(message.back(), static_cast<std::uint8_t>(thread + seq));
      ++next[thread];
    }
    EXPECT_THAT(recorder.errors, testing::IsEmpty());
  });
}

// Close from another thread, or destruction, while Connect waits on a peer that accepted TCP
// and says nothing: the attempt ends long before its 30 s timeout.
TEST(WebSocketConnectTest, CloseOrDestructionCancelsAPendingConnect) {
  const testing_support::RawTcpServer silent("");
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroy" : "close");
    // Both rounds share one server, so the wait below looks for a rise above this count instead of
    // a fixed number.
    const int acceptedBefore = silent.accepted();
    // Held by pointer so that destruction can be a step of the test. A Recorder would not fit: its
    // destructor calls Close on the client, which in the second round is already gone.
    auto client =
        std::make_unique<WebSocketClient>("ws://127.0.0.1:" + std::to_string(silent.port()) + "/");
    client->connectTimeout() = 30.0;
    std::mutex mutex;  // guards errors
    std::vector<std::string> errors;
    client->onError = [&](std::string text) {
      const std::lock_guard lock(mutex);
      errors.push_back(std::move(text));
    };
    // -1 means that Connect has not returned, which keeps that state apart from a failed attempt,
    // 0.
    std::atomic<int> connected{-1};
    std::thread connecting([&] { connected = client->Connect() ? 1 : 0; });
    // Polls for up to 10 seconds. Cancelling before the server has accepted would test an attempt
    // that has not yet reached the silent peer.
    for (int i = 0; i < 2000 && silent.accepted() == acceptedBefore; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(silent.accepted(), acceptedBefore);

    const auto start = std::chrono::steady_clock::now();
    if (destroy) {
      client.reset();
    } else {
      client->Close();
    }
    const auto stopped = std::chrono::steady_clock::now() - start;
    // Joined before the result and the errors are read, so the attempt has completely ended by
    // then.
    connecting.join();
    EXPECT_EQ(connected.load(), 0);
    // Far below the connect timeout: the close did not wait for the attempt to time out.
    EXPECT_LT(stopped, std::chrono::seconds(10));
    const std::lock_guard lock(mutex);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_THAT(errors[0], HasSubstr("cancelled"));
  }
}

TEST(WebSocketConnectTest, ConnectToAClosedPortFailsWithTheConnectError) {
  std::string url;
  {
    // Lives just long enough to supply a URL. When the block ends the server is destroyed, and the
    // port it used no longer accepts connections.
    const testing_support::WebSocketEchoServer gone;
    url = gone.Url();
  }
  WebSocketClient client(url);
  Recorder recorder(client);
  EXPECT_FALSE(client.Connect());
  EXPECT_FALSE(client.IsConnected());
  recorder.Locked([&] {
    ASSERT_EQ(recorder.errors.size(), 1U);
    // Refused, not left to the connect timeout.
    EXPECT_THAT(recorder.errors[0], HasSubstr("failed (connect)"));
    // onClose belongs to connections that were opened; a failed attempt reports an error and
    // nothing else.
    EXPECT_THAT(recorder.closes, testing::IsEmpty());
  });
}

TEST(WebSocketConnectTest, PeersThatAreNotWebSocketServersMakeConnectFail) {
  const testing_support::RawTcpServer garbage(std::string("\x16\x03\x01\xFF garbage\r\n\r\n"));
  const testing_support::RawTcpServer silent("");
  testing_support::LocalHttpServer web;
  // An ordinary page is a valid HTTP reply but not the switch of protocols that the handshake
  // requires, so it must count as a handshake failure.
  web.server().Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("a web page", "text/html");
  });
  web.Start();
  const testing_support::WebSocketEchoServer plain;
  const testing_support::SelfSignedCertificate certificate;
  testing_support::LocalHttpServer untrusted(certificate);
  untrusted.Start();
  const std::string local = "127.0.0.1:";
  struct Case {
    std::string url;
    std::string error;
  };
  // Each peer fails at a different point, and the expected text names it: the WebSocket handshake,
  // TLS spoken to a plain server, a certificate that the trust store does not know, and silence
  // until the timeout.
  const Case cases[] = {
      {"ws://" + local + std::to_string(garbage.port()) + "/", "failed (handshake)"},
      {"ws://" + local + std::to_string(web.port()) + "/", "failed (handshake)"},
      {"wss://" + local + std::to_string(plain.port()) + "/", "failed (TLS handshake)"},
      {"wss://" + local + std::to_string(untrusted.port()) + "/", "certificate verify failed"},
      {"ws://" + local + std::to_string(silent.port()) + "/", "timed out after 0.3 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    WebSocketClient client(c.url);
    // Short because the silent peer uses up all of it; the other cases are expected to fail for
    // their own reason first.
    client.connectTimeout() = 0.3;
    Recorder recorder(client);
    EXPECT_FALSE(client.Connect());
    EXPECT_FALSE(client.IsConnected());
    recorder.Locked([&] {
      ASSERT_EQ(recorder.errors.size(), 1U);
      EXPECT_THAT(recorder.errors[0], HasSubstr(c.error));
    });
  }
}

TEST(WebSocketConnectTest, OpeningHandshakeCarriesPathQueryAndHost) {
  testing_support::LocalHttpServer web;
  std::mutex mutex;  // guards target and host
  std::string target;
  std::string host;
  // The handler runs on a server thread, hence the mutex. Replying 400 makes Connect fail, which
  // does no harm here: the request has been captured by then.
  web.server().Get("/socket.io/", [&](const httplib::Request& req, httplib::Response& res) {
    const std::lock_guard lock(mutex);
    target = req.target;
    host = req.get_header_value("Host");
    res.status = 400;
  });
  web.Start();
  const std::string authority = "127.0.0.1:" + std::to_string(web.port());

  WebSocketClient client("ws://" + authority + "/socket.io/?EIO=4&transport=websocket");
  EXPECT_FALSE(client.Connect());
  const std::lock_guard lock(mutex);
  // The query must arrive with the path, and the Host header must include the port, as it is not
  // the default one for the scheme.
  EXPECT_EQ(target, "/socket.io/?EIO=4&transport=websocket");
  EXPECT_EQ(host, authority);
}

TEST(WebSocketConnectTest, MalformedUrlsAreReportedByConnect) {
  // Covers a missing or foreign scheme, an empty host or port, a port above 65535 or with a letter
  // in it, unclosed or missing IPv6 brackets, a space, a fragment, user information and a
  // non-ASCII host. Non-ASCII text is escaped in a path but refused in a host name.
  const std::string urls[] = {
      "",
      "127.0.0.1:4567",
      "http://127.0.0.1:4567/",
      "ws://",
      "ws://:4567/",
      "ws://127.0.0.1:/",
      "ws://127.0.0.1:99999/",
      "ws://127.0.0.1:45x/",
      "ws://[::1/",
      "ws://[::1]:/",
      "ws://host name/",
      "ws://127.0.0.1:4567/#fragment",
      "ws://user@127.0.0.1/",
      "ws://::1:4567/",
      "ws://çarro.example/",
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    // Building a client with a bad URL does not fail; the error is due from Connect, once, when
    // callbacks are there to receive it.
    WebSocketClient client(url);
    Recorder recorder(client);
    EXPECT_FALSE(client.Connect());
    recorder.Locked([&] {
      ASSERT_EQ(recorder.errors.size(), 1U);
      EXPECT_THAT(recorder.errors[0], HasSubstr("Malformed WebSocket URL"));
    });
  }
}

}  // namespace

namespace frames {

// Two lowercase digits per byte, high half first: 0xE8 becomes "e8". Recorded lines are compared
// as plain strings, so the case and the lack of separators matter.
std::string Hex(const Bytes& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : bytes) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0xF]);
  }
  return text;
}

// An unmasked server frame.
Bytes Frame(int first, const Bytes& payload) {
  // `first` is the whole first header byte, final bit and opcode together: 0x82 is a complete
  // binary message, 0x01 the start of a fragmented text.
  Bytes out{static_cast<std::uint8_t>(first)};
  const std::size_t size = payload.size();
  // The shortest form that fits is used, high byte first. 125 is one byte; 126 becomes 126, 00,
  // 7E; 65,535 becomes 126, FF, FF; 65,536 becomes 127 and then 00 00 00 00 00 01 00 00. None of
  // these sets the top bit of the second byte, which would announce a mask.
  if (size < 126) {
    out.push_back(static_cast<std::uint8_t>(size));
  } else if (size <= 0xFFFF) {
    out.push_back(126);
    out.push_back(static_cast<std::uint8_t>(size >> 8));
    out.push_back(static_cast<std::uint8_t>(size));
  } else {
    out.push_back(127);
    // Widened to 64 bits first, since a shift by 56 is undefined on a narrower std::size_t.
    for (int i = 7; i >= 0; --i)
      out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(size) >> (8 * i)));
  }
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// Byte i is i * 7 + seed, modulo 256: seed 3 gives 3, 10, 17. The run repeats only every 256
// bytes, so lost or shifted pieces show unless they are a multiple of that.
Bytes Pattern(std::size_t size, int seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(seed));
  return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts)
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The peer's script for the "frames" mode: the bytes it sends, in hex, in a file of `dir`.
std::string ScriptFile(const testing_support::TempDir& dir, const Bytes& stream) {
  const auto path = dir.path() / "frames.hex";
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // peer is started with its path. `dir` must outlive that peer.
  std::ofstream(path) << Hex(stream);
  return path.string();
}

// A file that does not exist yet gives an empty list, not an error, which lets WaitForLine start
// polling before the peer has written anything.
std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Waits (bounded) for `file` to hold a line starting with `prefix`.
bool WaitForLine(const std::filesystem::path& file, std::string_view prefix) {
  // 200 rounds of 25 ms, about 5 seconds. The file is read anew each round because the peer is
  // still appending to it.
  for (int i = 0; i < 200; ++i) {
    for (const std::string& line : Lines(file)) {
      if (line.rfind(prefix, 0) == 0) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

}  // namespace frames

// Frames reach us cut at every few bytes, headers included, over about 1.5 s: every length
// form, a message in three fragments with a ping between them, then the peer's close. The
// peer never answers our keep-alive pings, so only the trickle itself keeps a 0.4 s idle
// timeout from ending the connection.
TEST(WebSocketPeerTest, FramesCutAcrossReadsArriveWholeAndKeepTheConnectionAlive) {
  using namespace frames;  // NOLINT(google-build-using-namespace): this file's frame builders
  const Bytes small = Pattern(5, 1);
  const Bytes medium = Pattern(127, 2);  // a 16-bit length that reads as the 64-bit marker
  const Bytes large = Pattern(70'000, 3);
  // A close payload is a two-byte code, high byte first, then the reason: 0x03E8 is 1000.
  const Bytes closePayload = Join({{0x03, 0xE8}, ToBytes("done")});
  // 0x01 opens a text, 0x00 continues it and 0x80 ends it; 0x89 is a whole ping in between. The
  // ping must be answered at once without disturbing the text, so the parts join to "abcdef" and
  // "hi" does not appear in it.
  const Bytes stream =
      Join({Frame(0x82, small), Frame(0x82, medium), Frame(0x82, large), Frame(0x01, ToBytes("ab")),
            Frame(0x00, ToBytes("cd")), Frame(0x89, ToBytes("hi")), Frame(0x80, ToBytes("ef")),
            Frame(0x88, closePayload)});
  const testing_support::TempDir dir;
  const auto record = dir.path() / "record.txt";
  const testing_support::PythonPeer peer("frames", 30.0,
                                         {ScriptFile(dir, stream), record.string()});
  SKIP_WITHOUT(peer);
  WebSocketClient client(peer.Url());
  client.SetIdleTimeout(0.4);
  Recorder recorder(client);
  ASSERT_TRUE(client.Connect());
  ASSERT_TRUE(recorder.WaitFor([&] { return !recorder.closes.empty(); }));
  recorder.Locked([&] {
    EXPECT_THAT(recorder.errors, testing::IsEmpty());
    ASSERT_EQ(recorder.messages.size(), 4U);
    EXPECT_EQ(recorder.messages[0], small);
    EXPECT_EQ(recorder.messages[1], medium);
    EXPECT_EQ(recorder.messages[2], large);
    EXPECT_EQ(recorder.messages[3], ToBytes("abcdef"));
    ASSERT_EQ(recorder.closes.size(), 1U);
    EXPECT_EQ(recorder.closes[0].code, 1000);
    EXPECT_EQ(recorder.closes[0].reason, "done");
  });
  ASSERT_TRUE(WaitForLine(record, "CLOSE"));
  const std::vector<std::string> lines = Lines(record);
  // A pong has to carry the payload of its ping, so the peer records "PONG 6869". The close reply
  // comes last and repeats the peer's code.
  EXPECT_THAT(lines, testing::Contains("PONG " + Hex(ToBytes("hi"))));
  EXPECT_EQ(lines.back(), "CLOSE 1000");
}

// What breaks the protocol or the size limit ends the connection once, as dropped here, and
// the peer is told why with the matching close code.
TEST(WebSocketPeerTest, BrokenFramesEndTheConnectionOnceWithTheMatchingCloseCode) {
  using namespace frames;  // NOLINT(google-build-using-namespace): this file's frame builders
  struct Case {
    const char* name;
    Bytes stream;
    const char* error;
    // The code the peer must receive. It differs from the one reported locally, which is 1006 in
    // all cases because the peer sent no valid close.
    int peerCode;
  };
  // The first stream is only a header: its length 0x01000001 is 16,777,217, one above the limit,
  // so it must be refused before any payload arrives. 0xC2 is 0x82 plus a reserved bit; 0x81 is
  // the mask bit plus length 1. A ping may hold at most 125 bytes, and a close code needs two.
  const Case cases[] = {
      {"a message above 16 MiB",
       {0x82, 127, 0, 0, 0, 0, 0x01, 0x00, 0x00, 0x01},
       "a message above 16777216 bytes",
       1009},
      {"reserved bits", Frame(0xC2, {1}), "protocol error (reserved bits set)", 1002},
      {"a masked frame", {0x82, 0x81, 1, 2, 3, 4, 9}, "protocol error (a masked frame", 1002},
      {"a continuation with no message", Frame(0x80, {1}), "protocol error (a continuation", 1002},
      {"a long ping", Frame(0x89, Pattern(126, 0)), "protocol error (a fragmented or long", 1002},
      {"a one-byte close", Frame(0x88, {3}), "protocol error (a close frame of one byte)", 1002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory per case, so a CLOSE line from an earlier case cannot satisfy the wait
    // below.
    const testing_support::TempDir dir;
    const auto record = dir.path() / "record.txt";
    const testing_support::PythonPeer peer("frames", 30.0,
                                           {ScriptFile(dir, c.stream), record.string()});
    SKIP_WITHOUT(peer);
    WebSocketClient client(peer.Url());
    Recorder recorder(client);
    ASSERT_TRUE(client.Connect());
    ASSERT_TRUE(recorder.WaitFor([&] { return !recorder.closes.empty(); }));
    recorder.Locked([&] {
      EXPECT_THAT(recorder.messages, testing::IsEmpty());
      ASSERT_EQ(recorder.errors.size(), 1U);
      EXPECT_THAT(recorder.errors[0], HasSubstr(c.error));
      ASSERT_EQ(recorder.closes.size(), 1U);
      EXPECT_EQ(recorder.closes[0].code, 1006);
    });
    ASSERT_TRUE(WaitForLine(record, "CLOSE"));
    EXPECT_EQ(Lines(record).back(), "CLOSE " + std::to_string(c.peerCode));
  }
}

// From a callback every send joins the queue, so all of these leave in a few gathered writes;
// an outside WebSocket library checks the framing. Sizes straddle each length form and the
// point where a payload stops being copied into the batch; the close queued behind them goes
// last, and nothing queued before it is lost.
TEST(WebSocketPeerTest, MessagesQueuedInOneTickArriveInOrderBeforeAQueuedClose) {
  using namespace frames;  // NOLINT(google-build-using-namespace): this file's frame builders
  const testing_support::TempDir dir;
  const auto record = dir.path() / "record.txt";
  const testing_support::PythonPeer peer("record", 30.0, {record.string()});
  SKIP_WITHOUT(peer);
  const std::size_t sizes[] = {0, 1, 125, 126, 127, 1023, 1024, 1025, 65'535, 65'536, 70'000};
  std::vector<Bytes> sent;
  for (int i = 0; i < 1500; ++i) {
    // The large sizes once each, then small game-sized messages.
    const std::size_t size = i < 11 ? sizes[i] : 8 + static_cast<std::size_t>(i % 90);
    Bytes message = Pattern(size, i);
    // The index goes into the first two bytes, so a swapped pair is easy to spot in the recorded
    // hex: message 300 has 38 bytes and starts with 01 2C. The two shortest messages have no room
    // for it.
    if (size >= 2) {
      message[0] = static_cast<std::uint8_t>(i >> 8);
      message[1] = static_cast<std::uint8_t>(i);
    }
    sent.push_back(std::move(message));
  }
  WebSocketClient client(peer.Url("/queued"));
  client.SetMaxQueuedBytes(std::size_t{64} * 1024 * 1024);
  Recorder recorder(client);
  std::atomic<int> refused{0};
  // Runs on the client's thread, which is why `refused` is atomic. Close only queues here, and
  // Connect still has to return true although the close was requested before it returned.
  client.onOpen = [&] {
    for (const Bytes& message : sent) {
      if (!client.Send(message)) ++refused;
    }
    client.Close();
  };
  ASSERT_TRUE(client.Connect());
  ASSERT_TRUE(recorder.WaitFor([&] { return !recorder.closes.empty(); }));
  EXPECT_EQ(refused.load(), 0);
  recorder.Locked([&] {
    EXPECT_THAT(recorder.errors, testing::IsEmpty());
    EXPECT_EQ(recorder.closes[0].code, 1000);
  });
  // The close is recorded last, so once this line is there, the lines of all messages before it
  // are too.
  ASSERT_TRUE(WaitForLine(record, "/queued CLOSE"));
  const std::vector<std::string> lines = Lines(record);
  // One line per message plus the close. The empty message still gets its own line, "/queued
  // BINARY " with no digits after the space.
  ASSERT_EQ(lines.size(), sent.size() + 1);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    ASSERT_EQ(lines[i], "/queued BINARY " + Hex(sent[i])) << "message " << i;
  }
  EXPECT_EQ(lines.back(), "/queued CLOSE 1000");
}
