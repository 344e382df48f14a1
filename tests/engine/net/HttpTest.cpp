/*
 * Exercises the HTTP client against local servers: a worker makes the transfer, and the result
 * reaches the HttpRequest only when the main thread drains its queue. A typical test registers
 * handlers, starts the server, sends a request, pumps the queue until IsDone() and then reads
 * status, body and error. Handlers run outside the test's thread, so what they record for it is
 * kept behind a mutex or in an atomic. The main-thread queue and the Http timeouts are shared
 * between tests, which is why the fixture clears the one and restores the other.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/MainThread.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/net/Http.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/RawTcpServer.h"
#include "tests/support/SelfSignedCertificate.h"

namespace {

using engine::Http;
using engine::HttpRequest;
using engine::MainThread;
using testing::HasSubstr;

// Runs "frames" (the main-thread drain, as the frame loop's first phase) until the request is
// done or a generous bound passes; returns how many frames it took.
int PumpUntilDone(const HttpRequest& request) {
  // If the bound passes, the loop simply ends with the request unfinished, so assert IsDone()
  // before relying on the results. steady_clock keeps the bound right even if the system time is
  // changed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int frames = 0;
  while (!request.IsDone() && std::chrono::steady_clock::now() < deadline) {
    MainThread::Drain();
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return frames;
}

class HttpTest : public testing::Test {
 protected:
  // A completion still queued from an earlier test would otherwise run in this test's first drain.
  void SetUp() override { MainThread::Clear(); }
  void TearDown() override {
    Http::SetTimeouts(Http::kDefaultConnectTimeout, Http::kDefaultTotalTimeout);
    MainThread::Clear();
  }

  // Handlers are registered before Start(). Tests that need no answer from it leave it unstarted.
  testing_support::LocalHttpServer server;
};

TEST_F(HttpTest, SuccessfulGetCompletesOnTheMainThreadWithStatusAndBody) {
  server.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("hello from the server", "text/plain");
  });
  server.Start();

  const std::shared_ptr<HttpRequest> request = Http::Get(server.Url("/hello"));
  // The worker finishes the transfer, but nothing changes until the main thread drains.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (MainThread::Pending() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GT(MainThread::Pending(), 0);
  EXPECT_FALSE(request->IsDone());
  EXPECT_FLOAT_EQ(request->Progress(), 0.0F);

  // One drain is enough, because the wait above ended with the completion already in the queue.
  MainThread::Drain();
  ASSERT_TRUE(request->IsDone());
  EXPECT_TRUE(request->success());
  EXPECT_EQ(request->statusCode(), 200);
  EXPECT_EQ(request->body(), "hello from the server");
  EXPECT_EQ(request->error(), "");
  EXPECT_FLOAT_EQ(request->Progress(), 1.0F);
}

TEST_F(HttpTest, ErrorStatusesFailButKeepStatusAndBody) {
  server.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("no such thing", "text/plain");
  });
  server.server().Get("/broken", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("[]", "application/json");
  });
  server.Start();
  struct Case {
    std::string path;
    int status;
    std::string body;
  };
  for (const Case& c : {Case{"/missing", 404, "no such thing"}, Case{"/broken", 500, "[]"}}) {
    SCOPED_TRACE(c.path);
    const auto request = Http::Get(server.Url(c.path));
    PumpUntilDone(*request);
    ASSERT_TRUE(request->IsDone());
    // The transfer itself worked, so status and body are kept, and the error is made from the
    // status: 404 gives "HTTP status 404".
    EXPECT_FALSE(request->success());
    EXPECT_EQ(request->statusCode(), c.status);
    EXPECT_EQ(request->body(), c.body);
    EXPECT_EQ(request->error(), "HTTP status " + std::to_string(c.status));
  }
}

TEST_F(HttpTest, RefusedConnectionFailsWithTheTransportError) {
  std::string url;
  {
    // Never started, only asked for a URL with its port, and destroyed at the end of the block.
    const testing_support::LocalHttpServer closed;
    url = closed.Url("/anything");
  }  // the port is free again, so the connect is refused
  const auto request = Http::Get(url);
  PumpUntilDone(*request);
  ASSERT_TRUE(request->IsDone());
  EXPECT_FALSE(request->success());
  // Status 0 means that no HTTP response arrived at all.
  EXPECT_EQ(request->statusCode(), 0);
  EXPECT_EQ(request->body(), "");
  EXPECT_THAT(request->error(), HasSubstr("connect"));
}

// A routine awaits the request; the frame loop's drain completes it.
struct Fetcher : engine::Component {
  std::string body;
  // -1 stands for "not reached yet"; the test's loop waits for resumedFrame to leave it.
  int requestFrame = -1;
  int resumedFrame = -1;

  // The URL is taken by value because a coroutine keeps its parameters in its own frame: a
  // reference could dangle once the caller's temporary string is gone.
  engine::Routine Fetch(std::string url) {
    // This local lives in the coroutine's frame, so the request stays alive while the routine is
    // suspended and its body can be read afterwards.
    const std::shared_ptr<HttpRequest> request = Http::Get(std::move(url));
    requestFrame = engine::Time::frameCount();
    co_await request;
    // There is no suspension between here and the end, so a test that sees resumedFrame set also
    // finds the body in place.
    resumedFrame = engine::Time::frameCount();
    body = request->body();
  }
};

using HttpRoutineTest = testing_support::EngineTest;

TEST_F(HttpRoutineTest, ARoutineAwaitingARequestResumesInAFrameAfterItCompletes) {
  testing_support::LocalHttpServer server;
  server.server().Get("/data", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("payload", "text/plain");
  });
  server.Start();
  auto& fetcher = engine::GameObject::Create("fetcher").AddComponent<Fetcher>();
  Step();
  fetcher.StartRoutine(fetcher.Fetch(server.Url("/data")));

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (fetcher.resumedFrame < 0 && std::chrono::steady_clock::now() < deadline) {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(fetcher.body, "payload");
  EXPECT_GT(fetcher.resumedFrame, fetcher.requestFrame);
}

TEST(HttpsTest, AnUntrustedCertificateIsRefused) {
  // This test has no fixture to empty the queue for it.
  MainThread::Clear();
  const testing_support::SelfSignedCertificate certificate;
  testing_support::LocalHttpServer tlsServer(certificate);
  tlsServer.server().Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("over tls", "text/plain");
  });
  tlsServer.Start();
  // A client that trusts the certificate gets through, so the refusal below is about trust.
  httplib::SSLClient trusting("127.0.0.1", tlsServer.port());
  trusting.set_ca_cert_path(certificate.certificatePath().c_str());
  const httplib::Result direct = trusting.Get("/");
  ASSERT_TRUE(direct);
  EXPECT_EQ(direct->body, "over tls");

  // The same server and path, but Http has been told nothing of this certificate, so the check
  // fails before any body is received.
  const auto request = Http::Get(tlsServer.Url("/"));
  PumpUntilDone(*request);
  ASSERT_TRUE(request->IsDone());
  EXPECT_FALSE(request->success());
  EXPECT_EQ(request->body(), "");
  EXPECT_THAT(request->error(), HasSubstr("certificate"));
}

TEST_F(HttpTest, RedirectsAreFollowedUpToFive) {
  // Each hop redirects to the next lower number and 0 answers. /hop/5 goes 5, 4, 3, 2, 1, 0, which
  // is five redirects and just allowed; /hop/6 needs a sixth.
  server.server().Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    const int left = std::stoi(req.matches[1]);
    if (left == 0) {
      res.set_content("arrived", "text/plain");
      return;
    }
    res.set_redirect("/hop/" + std::to_string(left - 1));
  });
  server.Start();

  const auto five = Http::Get(server.Url("/hop/5"));
  const auto six = Http::Get(server.Url("/hop/6"));
  // Both requests share one queue, so pumping for the first can complete the second as well; the
  // next call then returns without running a frame.
  PumpUntilDone(*five);
  PumpUntilDone(*six);
  EXPECT_TRUE(five->success());
  EXPECT_EQ(five->body(), "arrived");
  EXPECT_FALSE(six->success());
  EXPECT_THAT(six->error(), HasSubstr("redirect"));
}

TEST(HttpEscapeTest, KeepsUnreservedCharactersAndPercentEncodesEveryOtherByte) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Encoding goes byte by byte: é is C3 A9 in UTF-8 and becomes %C3%A9. A space becomes %20, not a
  // plus sign. The last input is built with its length, 3, because its leading NUL would otherwise
  // end the string at once.
  const Case cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b&c=d", "a%20b%26c%3Dd"},
      {"/?#%+", "%2F%3F%23%25%2B"},
      {"café", "caf%C3%A9"},
      {"سيارة", "%D8%B3%D9%8A%D8%A7%D8%B1%D8%A9"},
      {std::string("\0\x7F\xFF", 3), "%00%7F%FF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Http::EscapeQueryValue(c.in), c.out) << c.in;
  }
}

TEST_F(HttpTest, EscapedQueryValueReachesTheServerIntact) {
  server.server().Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.get_param_value("q") + "|" + req.get_param_value("n"), "text/plain");
  });
  server.Start();
  // Unescaped, the & would start a new parameter, the # would cut off the rest as a fragment, and
  // the + could be read as a space.
  const std::string value = "a b & c = d / e ? f # g % h + i ção é ñ سيارة جديدة";

  // The second parameter shows that the query still splits at the right place after the escaped
  // value.
  const auto request = Http::Get(server.Url("/echo?q=" + Http::EscapeQueryValue(value) + "&n=2"));
  PumpUntilDone(*request);
  ASSERT_TRUE(request->success()) << request->error();
  EXPECT_EQ(request->body(), value + "|2");
}

TEST_F(HttpTest, RawUtf8InPathAndQueryIsSentPercentEncoded) {
  std::mutex mutex;  // guards target
  std::string target;
  server.server().Get(R"(/carro/.*)", [&](const httplib::Request& req, httplib::Response& res) {
    const std::lock_guard lock(mutex);
    // req.target is the text as it came over the wire, while get_param_value gives the decoded
    // value; the test checks both.
    target = req.target;
    res.set_content(req.get_param_value("q"), "text/plain");
  });
  server.Start();

  const auto request = Http::Get(server.Url("/carro/ç?q=ação"));
  PumpUntilDone(*request);
  ASSERT_TRUE(request->success()) << request->error();
  // The request keeps the URL as the caller wrote it; only what is sent gets encoded.
  EXPECT_EQ(request->url(), server.Url("/carro/ç?q=ação"));
  EXPECT_EQ(request->body(), "ação");
  const std::lock_guard lock(mutex);
  EXPECT_EQ(target, "/carro/%C3%A7?q=a%C3%A7%C3%A3o");
}

TEST_F(HttpTest, RequestOutlivingItsTimeoutFailsWhileFramesKeepRunning) {
  const testing_support::RawTcpServer silent("");
  // Five seconds to connect but 0.3 for the whole request: the local connection is made, and the
  // total limit is the one that runs out.
  Http::SetTimeouts(5.0, 0.3);

  const auto request = Http::Get("http://127.0.0.1:" + std::to_string(silent.port()) + "/slow");
  const int frames = PumpUntilDone(*request);
  ASSERT_TRUE(request->IsDone());
  EXPECT_FALSE(request->success());
  EXPECT_EQ(request->statusCode(), 0);
  EXPECT_THAT(request->error(), HasSubstr("Timeout"));
  EXPECT_EQ(silent.accepted(), 1);
  // The drain never waited on the transfer: many frames ran while it was in flight.
  EXPECT_GT(frames, 10);
}

TEST_F(HttpTest, BodiesAboveEightMebibytesFail) {
  // A body of exactly the limit must pass, and one more byte must fail.
  const std::string exact(Http::kMaxBodyBytes, 'x');
  server.server().Get("/exact", [&exact](const httplib::Request&, httplib::Response& res) {
    res.set_content(exact, "application/octet-stream");
  });
  server.server().Get("/sized", [&exact](const httplib::Request&, httplib::Response& res) {
    res.set_content(exact + "y", "application/octet-stream");
  });
  // Chunked: no length up front, so the limit is hit while the body streams in.
  server.server().Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/octet-stream",
                                     [](std::size_t offset, httplib::DataSink& sink) {
                                       // With a limit of 8 MiB, 128 blocks of 64 KiB bring the
                                       // offset to the limit but not above it, so one more block
                                       // goes out and the body ends 64 KiB too large.
                                       if (offset > Http::kMaxBodyBytes) {
                                         sink.done();
                                         return true;
                                       }
                                       const std::string block(std::size_t{64} * 1024, 'z');
                                       // A failed write, as when the client has hung up, is passed
                                       // on and stops the response.
                                       return sink.write(block.data(), block.size());
                                     });
  });
  server.Start();

  const auto exactRequest = Http::Get(server.Url("/exact"));
  PumpUntilDone(*exactRequest);
  EXPECT_TRUE(exactRequest->success()) << exactRequest->error();
  EXPECT_EQ(exactRequest->body().size(), Http::kMaxBodyBytes);

  for (const std::string path : {"/sized", "/chunked"}) {
    SCOPED_TRACE(path);
    const auto request = Http::Get(server.Url(path));
    PumpUntilDone(*request);
    ASSERT_TRUE(request->IsDone());
    EXPECT_FALSE(request->success());
    // Nothing of the part already received is handed over.
    EXPECT_EQ(request->body(), "");
    EXPECT_EQ(request->error(), "Response body larger than 8 MiB");
  }
}

TEST_F(HttpTest, MalformedOrForeignUrlsFailWithAClearError) {
  // The error is only a part of the expected message, matched with HasSubstr.
  struct Case {
    std::string url;
    std::string error;
  };
  // Raw UTF-8 is accepted in a path or query, where it can be percent-encoded, but not in a host
  // name.
  const Case cases[] = {
      {"", "Malformed URL"},
      {"not a url", "Malformed URL"},
      {"http://", "Malformed URL"},
      {"http://exa mple.com/", "Malformed URL"},
      {"http://[::1/", "Malformed URL"},
      {"http://ação.example/", "only ASCII host names"},
      {"file:///etc/passwd", "Unsupported URL scheme \"file\""},
      {"ftp://127.0.0.1/x", "Unsupported URL scheme \"ftp\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const auto request = Http::Get(c.url);
    EXPECT_FALSE(request->IsDone());  // even a refusal completes on the main thread
    PumpUntilDone(*request);
    ASSERT_TRUE(request->IsDone());
    EXPECT_FALSE(request->success());
    EXPECT_EQ(request->statusCode(), 0);
    EXPECT_THAT(request->error(), HasSubstr(c.error));
  }
}

TEST_F(HttpTest, ShutdownCancelsPendingRequestsAndCanBeRepeated) {
  const testing_support::RawTcpServer silent("");
  const auto pending = Http::Get("http://127.0.0.1:" + std::to_string(silent.port()) + "/");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Waits for the connection, so that the shutdown meets a transfer in flight and not one that has
  // yet to begin.
  while (silent.accepted() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(silent.accepted(), 1);

  Http::Shutdown();
  // The second call finds nothing left to stop and must simply return.
  Http::Shutdown();
  // A cancellation is delivered through the queue like any other result, so the request is done
  // only after this drain.
  MainThread::Drain();
  ASSERT_TRUE(pending->IsDone());
  EXPECT_FALSE(pending->success());
  EXPECT_THAT(pending->error(), HasSubstr("cancelled"));

  // A later request starts a fresh worker.
  server.server().Get("/again", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("again", "text/plain");
  });
  server.Start();
  const auto again = Http::Get(server.Url("/again"));
  PumpUntilDone(*again);
  EXPECT_TRUE(again->success()) << again->error();
}

}  // namespace

// A POST carries its bytes whole (a replay is binary, and larger than curl's 1 KiB threshold
// for waiting on "100 Continue") and its header lines; a redirected submission is not sent on.
TEST_F(HttpTest, PostSendsBinaryBodyAndHeadersAndFollowsNoRedirect) {
  std::mutex mutex;  // guards seen
  std::string seenBody;
  std::string seenKey;
  std::string seenExpect;
  int redirectedHits = 0;
  server.server().Post("/submit", [&](const httplib::Request& req, httplib::Response& res) {
    const std::lock_guard lock(mutex);
    seenBody = req.body;
    seenKey = req.get_header_value("X-Player-Key");
    // A header that was not sent reads as an empty string. The body check below proves that the
    // handler ran, so the empty value is not just the initial one.
    seenExpect = req.get_header_value("Expect");
    res.set_content("{\"ok\":true}", "application/json");
  });
  server.server().Post("/moved", [](const httplib::Request&, httplib::Response& res) {
    // 307 keeps the method and body, so a client that followed it would POST to /elsewhere and be
    // counted there.
    res.set_redirect("/elsewhere", 307);
  });
  server.server().Post("/elsewhere", [&](const httplib::Request&, httplib::Response& res) {
    const std::lock_guard lock(mutex);
    ++redirectedHits;
    res.set_content("should not get here", "text/plain");
  });
  server.Start();
  // The size is above 1024 bytes, and the NUL in front would give a length of 0 to code that
  // treats the body as a C string.
  std::string body(5000, 'x');
  body[0] = '\0';
  body[4999] = '\xFF';

  const auto posted = Http::Post(server.Url("/submit"), body, {"X-Player-Key: k-123"});
  const auto moved = Http::Post(server.Url("/moved"), "abc");
  PumpUntilDone(*posted);
  PumpUntilDone(*moved);
  ASSERT_TRUE(posted->success()) << posted->error();
  EXPECT_EQ(posted->body(), "{\"ok\":true}");
  // The redirect itself is the final answer, and it counts as a failure.
  EXPECT_EQ(moved->statusCode(), 307);
  EXPECT_FALSE(moved->success());
  const std::lock_guard lock(mutex);
  EXPECT_EQ(seenBody, body);
  EXPECT_EQ(seenKey, "k-123");
  EXPECT_EQ(seenExpect, "");
  EXPECT_EQ(redirectedHits, 0);
}

TEST_F(HttpTest, PostHeaderWithALineBreakIsRefusedBeforeSending) {
  std::atomic<int> hits{0};
  server.server().Post("/submit", [&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.set_content("ok", "text/plain");
  });
  server.Start();
  // The CRLF in the first line would add a header of its own, "X-Admin: 1". The last line holds a
  // NUL, hence the explicit length of 6, and is refused with the same message.
  for (const std::string& line : {std::string("X-Player-Key: a\r\nX-Admin: 1"),
                                  std::string("X-Player-Key: a\nb"), std::string("X: a\0b", 6)}) {
    const auto request = Http::Post(server.Url("/submit"), "body", {line});
    PumpUntilDone(*request);
    EXPECT_FALSE(request->success());
    EXPECT_THAT(request->error(), HasSubstr("line break")) << line;
  }
  // No hits at all shows that the refusal came before anything was sent.
  EXPECT_EQ(hits, 0);
}

TEST_F(HttpTest, PostTimeoutOfItsOwnOverridesTheDefault) {
  const testing_support::RawTcpServer silent("");
  // The 0.3 seconds belong to this request alone; the shared timeouts are not touched.
  const auto request =
      Http::Post("http://127.0.0.1:" + std::to_string(silent.port()) + "/slow", "x", {}, 0.3);
  PumpUntilDone(*request);
  ASSERT_TRUE(request->IsDone());
  EXPECT_THAT(request->error(), HasSubstr("Timeout"));
}
