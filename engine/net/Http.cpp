/*
 * Runs HTTP and HTTPS requests on one worker thread that drives curl's multi interface, and
 * reports each outcome through the main-thread queue. Send checks the URL and headers on the
 * caller's thread, starts the worker if there is none and gives it the request with its own copy
 * of the timeouts. The worker loop starts new transfers, lets curl move data, collects what has
 * finished and sleeps until there is more to do. Refusals, failures, replies and cancellations all
 * end in PostResult, which completes the request. Shutdown stops the worker, and a later valid
 * request starts a new one.
 */
#include "engine/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/MainThread.h"

namespace engine {
namespace {

// Kept in the unit curl's _MS options take. State holds the shared pair and each Queued carries a
// copy, so SetTimeouts affects only requests sent after it.
struct Timeouts {
  long connectMs = static_cast<long>(Http::kDefaultConnectTimeout * 1000.0);  // milliseconds
  long totalMs = static_cast<long>(Http::kDefaultTotalTimeout * 1000.0);      // milliseconds
};

struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

struct UrlCleanup {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Strings returned by curl_url_get belong to the caller and must be released with curl_free, not
// delete.
struct PartFree {
  void operator()(char* part) const { curl_free(part); }
};

struct ListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// One transfer in flight; owned by the worker thread only.
struct Transfer {
  std::shared_ptr<HttpRequest> request;
  EasyHandle easy;
  std::unique_ptr<curl_slist, ListFree> headers;  // must live as long as the transfer
  std::string body;
  // Set by WriteBody so that Finish can tell an oversized body from other write errors.
  bool tooLarge = false;
  std::array<char, CURL_ERROR_SIZE> errorText{};
};

struct Queued {
  std::shared_ptr<HttpRequest> request;
  std::string url;  // as sent: non-ASCII bytes percent-encoded
  Timeouts timeouts;
  bool post = false;
  std::string postBody;
  std::vector<std::string> headers;  // "Name: value"
};

const std::string kCancelled = "Request cancelled: the HTTP client was shut down";

std::string TooLargeError() {
  return fmt::format("Response body larger than {} MiB",
                     Http::kMaxBodyBytes / (std::size_t{1024} * 1024));
}

// curl's write callback, called on the worker thread, possibly many times per response. The size
// is checked before appending, so the body never grows past kMaxBodyBytes; a body of exactly that
// size is accepted.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  Transfer& transfer = *static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  if (transfer.body.size() + bytes > Http::kMaxBodyBytes) {
    transfer.tooLarge = true;
    return 0;  // makes curl abort the transfer
  }
  transfer.body.append(data, bytes);
  return bytes;
}

// A request line is ASCII: raw UTF-8 in the path, query or fragment becomes %XX (the bytes a
// server decodes back to the same text). A non-ASCII host name would need IDNA, which the game
// never uses, so it is refused.
std::string AsciiUrl(const std::string& url, std::string& problem) {
  static constexpr std::string_view kHex = "0123456789ABCDEF";
  const std::size_t schemeEnd = url.find("://");
  const std::size_t authorityEnd =
      schemeEnd == std::string::npos ? 0 : url.find_first_of("/?#", schemeEnd + 3);
  const std::size_t pathStart = authorityEnd == std::string::npos ? url.size() : authorityEnd;
  std::string ascii;
  ascii.reserve(url.size());
  for (std::size_t i = 0; i < url.size(); ++i) {
    const auto byte = static_cast<unsigned char>(url[i]);
    // ASCII is copied as it is, '%' included, so a URL that is already escaped is not escaped
    // twice.
    if (byte < 0x80) {
      ascii.push_back(url[i]);
    } else if (i < pathStart) {
      problem = fmt::format("Malformed URL \"{}\": only ASCII host names are supported", url);
      return {};
    } else {
      ascii.push_back('%');
      ascii.push_back(kHex[byte >> 4]);
      ascii.push_back(kHex[byte & 0x0F]);
    }
  }
  return ascii;
}

// Checked on the caller's thread so a bad URL fails with a reason of its own, not a curl code.
std::string UrlProblem(const std::string& url) {
  // Returns an empty string when the URL can be used, otherwise the reason it cannot.
  const std::unique_ptr<CURLU, UrlCleanup> parsed(curl_url());
  if (!parsed) return "Out of memory while parsing the URL";
  const CURLUcode rc = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
  if (rc != CURLUE_OK) return fmt::format("Malformed URL \"{}\": {}", url, curl_url_strerror(rc));
  char* rawScheme = nullptr;
  curl_url_get(parsed.get(), CURLUPART_SCHEME, &rawScheme, 0);
  const std::unique_ptr<char, PartFree> scheme(rawScheme);
  const std::string_view name = scheme ? std::string_view(scheme.get()) : std::string_view();
  // curl can parse schemes such as ftp as well, so a successful parse is not enough. A scheme that
  // could not be read gives an empty name and is refused here too.
  if (name != "http" && name != "https") {
    return fmt::format("Unsupported URL scheme \"{}\" in \"{}\": only http and https", name, url);
  }
  return {};
}

}  // namespace

// Owns the curl multi handle and the thread that drives it. Requests are handed over through
// `incoming_`; everything else is touched by the worker thread only.
class Http::Worker {
 public:
  Worker() : multi_(curl_multi_init()) {
    if (multi_ == nullptr) throw std::runtime_error("curl_multi_init failed");
    // Started last, once multi_ is known to be valid, because Run uses it and the other members at
    // once.
    thread_ = std::thread([this] { Run(); });
  }

  ~Worker() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    // Cuts short the poll in Run, which could otherwise sleep for up to a second. The thread must
    // be joined before the multi handle is freed, since Run and CancelAll still use it.
    curl_multi_wakeup(multi_);
    thread_.join();
    curl_multi_cleanup(multi_);
  }

  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  void Add(Queued queued) {
    {
      const std::lock_guard lock(mutex_);
      incoming_.push_back(std::move(queued));
    }
    // A wakeup sent while the worker is not polling makes its next poll return at once, so a
    // request added just after the swap in Run does not wait out the timeout.
    curl_multi_wakeup(multi_);
  }

 private:
  void Run() {
    while (true) {
      std::vector<Queued> fresh;
      bool stop = false;
      {
        const std::lock_guard lock(mutex_);
        // Takes the whole batch in one step, so the lock is not held while transfers start and
        // callers of Add are not kept waiting.
        fresh.swap(incoming_);
        stop = stopping_;
      }
      // Requests taken in this same pass have not been started yet, so they are handed to
      // CancelAll to be completed as well.
      if (stop) {
        CancelAll(fresh);
        return;
      }
      for (Queued& queued : fresh)
        Start(std::move(queued));
      int running = 0;
      curl_multi_perform(multi_, &running);
      CollectFinished();
      // Sleeps until a socket is ready, a wakeup arrives or a second has passed; curl returns
      // earlier when one of its own timers is due.
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  // Sets up one transfer and gives it to curl. Each early return posts a failure first, so the
  // request still completes, and the local Transfer frees its handle and headers.
  void Start(Queued queued) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(queued.request);
    transfer->easy.reset(curl_easy_init());
    CURL* const easy = transfer->easy.get();
    if (easy == nullptr) {
      PostResult(transfer->request, false, 0, {}, "curl_easy_init failed");
      return;
    }
    curl_easy_setopt(easy, CURLOPT_URL, queued.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // UrlProblem saw only the first URL; this keeps a redirect from leading to another scheme.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Posts do not follow redirects: a 302 reply to one ends as a failure with "HTTP status 302".
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, queued.post ? 0L : 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, Http::kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, queued.timeouts.connectMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, queued.timeouts.totalMs);
    // Signals cannot be used for timeouts off the main thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Corvantel/0.1");
    // Ends a transfer early when the server announces too large a body. WriteBody counts the bytes
    // that actually arrive, after any decompression, so both checks are needed.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(Http::kMaxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    // curl keeps raw pointers to the Transfer and its error buffer. They stay valid when the
    // unique_ptr moves into active_, because the object itself does not move.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText.data());
    if (queued.post) {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      // The size must be set before the body: COPYPOSTFIELDS copies at once and would otherwise
      // stop at the first zero byte. The copy is needed because `queued` is gone when Start
      // returns.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(queued.postBody.size()));
      curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, queued.postBody.data());
      // No "Expect: 100-continue": curl would wait a second for it before a larger body.
      queued.headers.emplace_back("Expect:");
    }
    for (const std::string& line : queued.headers) {
      // Appending returns the list's head, or null (the list untouched) when out of memory.
      curl_slist* const head = curl_slist_append(transfer->headers.get(), line.c_str());
      if (head == nullptr) {
        PostResult(transfer->request, false, 0, {}, "Out of memory for the request's headers");
        return;
      }
      // Only the first append sets the owner. Later ones return the same head, and resetting to it
      // would free the list still in use.
      if (!transfer->headers) transfer->headers.reset(head);
    }
    if (transfer->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers.get());
    const CURLMcode rc = curl_multi_add_handle(multi_, easy);
    if (rc != CURLM_OK) {
      PostResult(transfer->request, false, 0, {}, curl_multi_strerror(rc));
      return;
    }
    active_.emplace(easy, std::move(transfer));
  }

  void CollectFinished() {
    int left = 0;
    while (CURLMsg* const message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      const auto found = active_.find(message->easy_handle);
      if (found == active_.end()) continue;
      // Ownership leaves the map before the entry is erased; otherwise the erase would free the
      // easy handle while it is still attached to the multi handle.
      std::unique_ptr<Transfer> transfer = std::move(found->second);
      active_.erase(found);
      curl_multi_remove_handle(multi_, transfer->easy.get());
      Finish(*transfer, message->data.result);
    }
  }

  // Turns curl's result into the request's outcome. The status stays 0 when no response arrived,
  // and a transfer that failed passes on no partial body.
  static void Finish(Transfer& transfer, CURLcode result) {
    long status = 0;
    curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    const int code = static_cast<int>(status);
    // Comes before the general error case, since a body stopped by WriteBody would otherwise be
    // reported as a plain write error.
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
      PostResult(std::move(transfer.request), false, code, {}, TooLargeError());
      return;
    }
    if (result != CURLE_OK) {
      const std::string detail(transfer.errorText.data());
      std::string error = curl_easy_strerror(result);
      if (!detail.empty()) error += ": " + detail;
      PostResult(std::move(transfer.request), false, code, {}, std::move(error));
      return;
    }
    // Any 2xx status is a success. A 404 fails with "HTTP status 404", but its body is still
    // delivered, so the caller can read the server's explanation.
    const bool ok = code >= 200 && code < 300;
    std::string error = ok ? std::string() : fmt::format("HTTP status {}", code);
    PostResult(std::move(transfer.request), ok, code, std::move(transfer.body), std::move(error));
  }

  // Completes everything still open, both running transfers and those never started, with the same
  // error. Handles are detached from the multi handle before clear() frees them.
  void CancelAll(std::vector<Queued>& fresh) {
    for (auto& [easy, transfer] : active_) {
      curl_multi_remove_handle(multi_, easy);
      PostResult(std::move(transfer->request), false, 0, {}, kCancelled);
    }
    active_.clear();
    for (Queued& queued : fresh)
      PostResult(std::move(queued.request), false, 0, {}, kCancelled);
  }

  CURLM* multi_ = nullptr;
  std::mutex mutex_;  // guards incoming_ and stopping_
  std::vector<Queued> incoming_;
  bool stopping_ = false;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> active_;
  std::thread thread_;
};

struct Http::State {
  State() {
    // The main-thread queue must outlive this state: cancellations are posted to it when the
    // worker stops at process exit, and statics are destroyed in reverse order of creation.
    MainThread::Pending();
    curl_global_init(CURL_GLOBAL_DEFAULT);
  }
  ~State() {
    // The worker must be gone before curl's global cleanup, as stopping it still calls into curl.
    worker.reset();
    curl_global_cleanup();
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  std::mutex mutex;  // guards worker and timeouts
  std::unique_ptr<Worker> worker;
  Timeouts timeouts;
};

// Built on the first call; the language guarantees a single construction even when several threads
// get here together.
Http::State& Http::TheState() {
  static State state;
  return state;
}

void Http::PostResult(std::shared_ptr<HttpRequest> request, bool success, int statusCode,
                      std::string body, std::string error) {
  // The lambda is mutable so that the body and error can be moved on into Complete instead of
  // copied.
  MainThread::Post([request = std::move(request), success, statusCode, body = std::move(body),
                    error = std::move(error)]() mutable {
    request->Complete(success, statusCode, std::move(body), std::move(error));
  });
}

std::shared_ptr<HttpRequest> Http::Get(std::string url) {
  return Send(std::move(url), false, {}, {}, 0.0);
}

std::shared_ptr<HttpRequest> Http::Post(std::string url, std::string body,
                                        std::vector<std::string> headers, double totalSeconds) {
  return Send(std::move(url), true, std::move(body), std::move(headers), totalSeconds);
}

std::shared_ptr<HttpRequest> Http::Send(std::string url, bool post, std::string body,
                                        std::vector<std::string> headers, double totalSeconds) {
  auto request = std::make_shared<HttpRequest>(std::move(url));
  std::string problem;
  std::string ascii = AsciiUrl(request->url(), problem);
  // The first problem found is the one reported: the host's characters, then the URL, then the
  // headers.
  if (problem.empty()) problem = UrlProblem(ascii);
  for (const std::string& line : headers) {
    // A line break would let a value add header lines of its own.
    if (problem.empty() && line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      problem = "Header line with a line break refused";
    }
  }
  if (!problem.empty()) {
    PostResult(request, false, 0, {}, std::move(problem));
    return request;
  }
  State& state = TheState();
  // Held until the request is added, so Shutdown cannot take the worker away between its creation
  // and Add.
  const std::lock_guard lock(state.mutex);
  if (!state.worker) state.worker = std::make_unique<Worker>();
  Timeouts timeouts = state.timeouts;
  // Get passes 0.0, which keeps the shared total timeout. A value of 2.5 gives 2500 ms, and 0.0004
  // rounds to 0 and is raised to 1. The connect timeout is not affected.
  if (std::isfinite(totalSeconds) && totalSeconds > 0.0) {
    timeouts.totalMs = std::max(1L, std::lround(totalSeconds * 1000.0));
  }
  state.worker->Add(
      Queued{request, std::move(ascii), timeouts, post, std::move(body), std::move(headers)});
  return request;
}

void Http::SetTimeouts(double connectSeconds, double totalSeconds) {
  // Both values are checked before either is stored, so a refused call leaves the old timeouts in
  // place.
  const bool valid = std::isfinite(connectSeconds) && std::isfinite(totalSeconds) &&
                     connectSeconds > 0.0 && totalSeconds > 0.0;
  if (!valid) throw std::invalid_argument("HTTP timeouts must be finite and above zero");
  State& state = TheState();
  const std::lock_guard lock(state.mutex);
  // At least one millisecond: curl reads 0 as "no timeout".
  state.timeouts.connectMs = std::max(1L, std::lround(connectSeconds * 1000.0));
  state.timeouts.totalMs = std::max(1L, std::lround(totalSeconds * 1000.0));
}

std::string Http::EscapeQueryValue(std::string_view value) {
  static constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string escaped;
  // Worst case: every byte turns into three characters.
  escaped.reserve(value.size() * 3);
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    // These are the characters a query value may carry unescaped. The ranges are spelled out so
    // the result does not depend on the locale. "a b&é" becomes "a%20b%26%C3%A9": a space is %20,
    // not '+', and é is escaped byte by byte.
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                            byte == '_' || byte == '~';
    if (unreserved) {
      escaped.push_back(c);
      continue;
    }
    escaped.push_back('%');
    escaped.push_back(kHex[byte >> 4]);
    escaped.push_back(kHex[byte & 0x0F]);
  }
  return escaped;
}

void Http::Shutdown() {
  State& state = TheState();
  std::unique_ptr<Worker> stopped;
  {
    const std::lock_guard lock(state.mutex);
    // Only the pointer is taken under the lock. Destroying the worker waits for its thread, and
    // doing that outside the lock keeps Send and SetTimeouts on other threads from waiting too.
    // With no worker running, nothing happens.
    stopped = std::move(state.worker);
  }
  stopped.reset();
}

}  // namespace engine
