/*
 * Checks a submitted replay by running the game on it in a child process and turning the way that
 * process ends into a VerifyOutcome. Submit queues a job, a thread in Work takes it,
 * RunVerification writes the replay to a temporary file, forks, watches the child and reaps it,
 * and the job's callback gets the outcome. The mutex guards the queue and the running count, which
 * together decide whether a new job fits. The stopping flag both wakes idle workers and is polled
 * by running checks, so Shutdown has to set it before it joins.
 */
#include "server/web/ReplayVerifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

extern char** environ;  // NOLINT(readability-redundant-declaration): the child's environment

namespace server {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxOutput =
    std::size_t{64} * 1024;  // of each stream; the rest is read and dropped
// The longest one pass of the watch loop sleeps, and so roughly how late an exit, a passed bound
// or a stop is noticed.
constexpr auto kWatchEvery = std::chrono::milliseconds(20);

// A private directory (0700) removed with what is in it.
class PrivateDir {
 public:
  // mkdtemp fills in the X characters in place. On failure the path stays empty, which the user of
  // the class must check.
  PrivateDir() {
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "corvantel-verify-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  ~PrivateDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  PrivateDir(const PrivateDir&) = delete;
  PrivateDir& operator=(const PrivateDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Owns one descriptor, -1 meaning none. Close resets it to -1, so the destructor cannot close a
// number that another thread has been given since.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// O_EXCL makes an existing file an error. A write may take fewer bytes than asked: if 4 of 10 are
// taken, the next call sends 6 from offset 4.
bool WriteFile(const std::string& path, const std::string& bytes) {
  const Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (fd.get() < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The second field of statm is resident pages: 512 pages of 4096 bytes give 2 MiB. An unreadable
// file gives 0, which never exceeds a bound. Children of the process are not counted.
std::size_t ResidentBytes(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(pid));
  std::ifstream in(path);
  std::size_t size = 0;
  std::size_t resident = 0;
  if (!(in >> size >> resident)) return 0;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Reads what is there without blocking; false at the end of the stream.
bool Drain(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      // With 65,000 bytes kept, 536 more fit, so a full 4096-byte read adds 536 and drops the
      // rest. Reading goes on past the cap because a full pipe would block the game.
      const std::size_t room = kMaxOutput > into.size() ? kMaxOutput - into.size() : 0;
      into.append(buffer, std::min(room, static_cast<std::size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // True only when the pipe is empty for now. End of stream (n is 0) and real errors both give
    // false. This needs a non-blocking descriptor.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

// Skips trailing line ends first: "a\nb\r\n" gives "b". Text with nothing but line ends gives an
// empty string.
std::string LastLine(const std::string& text) {
  std::size_t end = text.find_last_not_of("\r\n");
  if (end == std::string::npos) return {};
  const std::size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// Returns the first matching line whole, prefix included. A last line without a newline counts
// too.
std::string FindLine(const std::string& text, std::string_view prefix) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string_view line(text.data() + at,
                                (end == std::string::npos ? text.size() : end) - at);
    if (line.starts_with(prefix)) return std::string(line);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return {};
}

}  // namespace

VerifyOutcome RunVerification(const std::string& binary, const std::string& replay,
                              const std::string& eventId, const VerifyLimits& limits,
                              const std::atomic<bool>* stop) {
  // The status starts as kFailed, so the early returns below set only a reason.
  VerifyOutcome outcome;
  // Taken before the file is written, so setup counts towards the wall time.
  const auto started = Clock::now();
  const PrivateDir dir;
  const std::string file = dir.path() + "/entry.replay";
  if (dir.path().empty() || !WriteFile(file, replay)) {
    outcome.reason = "cannot write the replay to a temporary file";
    return outcome;
  }
  // Everything the child needs, made before fork: between fork and exec only plain system
  // calls run (other threads may hold the allocator's locks).
  std::vector<std::string> args = {binary, "--headless",     "--replay",
                                   file,   "--verify-event", eventId};
  // These pointers refer into args, which must stay unchanged until the exec.
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    // The inherited TMPDIR is left out so that the child sees just the one added below.
    if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
  }
  env.push_back("TMPDIR=" + dir.path());  // the game's own temporary data directory goes here
  // Pointers are collected only once env is complete, since a later push_back could move the
  // strings.
  std::vector<char*> envp;
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  // Passing the soft limit raises SIGXCPU, the hard one SIGKILL: a bound of 120 gives 120 and 121
  // seconds.
  const rlimit cpu{static_cast<rlim_t>(limits.cpuSeconds),
                   static_cast<rlim_t>(limits.cpuSeconds) + 1};
  const rlimit noCore{0, 0};

  int out[2];
  int err[2];
  // Close-on-exec keeps games started by other workers from inheriting these ends, which would
  // hold the streams open.
  if (::pipe2(out, O_CLOEXEC) != 0) {
    outcome.reason = "no pipe for the game";
    return outcome;
  }
  Fd outRead(out[0]);
  Fd outWrite(out[1]);
  if (::pipe2(err, O_CLOEXEC) != 0) {
    outcome.reason = "no pipe for the game";
    return outcome;
  }
  Fd errRead(err[0]);
  Fd errWrite(err[1]);
  const Fd nothing(::open("/dev/null", O_RDONLY | O_CLOEXEC));

  const pid_t pid = ::fork();
  if (pid < 0) {
    outcome.reason = std::string("cannot start the game: ") + std::strerror(errno);
    return outcome;
  }
  // The copies dup2 makes on 0 to 2 lack close-on-exec and survive the exec, as do the limits.
  // _exit skips the parent's exit handlers, and 127 is read below as a failed start.
  if (pid == 0) {
    ::setpgid(0, 0);
    ::dup2(nothing.get(), STDIN_FILENO);
    ::dup2(outWrite.get(), STDOUT_FILENO);
    ::dup2(errWrite.get(), STDERR_FILENO);
    ::setrlimit(RLIMIT_CPU, &cpu);
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::execve(binary.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  // Also here, so a kill right after fork reaches the group whichever runs first.
  ::setpgid(pid, pid);
  // While the parent held its own write ends, the streams would never report their end.
  outWrite.Close();
  errWrite.Close();
  ::fcntl(outRead.get(), F_SETFL, O_NONBLOCK);
  ::fcntl(errRead.get(), F_SETFL, O_NONBLOCK);

  std::string output;
  std::string errors;
  bool outOpen = true;
  bool errOpen = true;
  int status = 0;
  rusage usage{};
  bool exited = false;
  // Here kFinished means that no bound has been hit and nothing was killed.
  VerifyOutcome::Status killedFor = VerifyOutcome::Status::kFinished;
  const auto deadline = started + limits.wall;
  while (!exited) {
    // poll skips an entry of -1. A closed pipe left in the list would make it return at once, over
    // and over.
    pollfd fds[2] = {{outOpen ? outRead.get() : -1, POLLIN, 0},
                     {errOpen ? errRead.get() : -1, POLLIN, 0}};
    ::poll(fds, 2, static_cast<int>(kWatchEvery.count()));
    if (outOpen && !Drain(outRead.get(), output)) outOpen = false;
    if (errOpen && !Drain(errRead.get(), errors)) errOpen = false;
    const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    // The game's own exit ends the loop, even if a process it started still holds the pipes.
    if (done == pid) {
      exited = true;
      break;
    }
    if (killedFor != VerifyOutcome::Status::kFinished) continue;  // waiting for it to go
    const std::size_t resident = ResidentBytes(pid);
    outcome.peakRssBytes = std::max(outcome.peakRssBytes, resident);
    // The first bound that matches names the outcome: memory, then time, then the stop flag.
    // Exactly memoryBytes is still allowed.
    if (resident > limits.memoryBytes) {
      killedFor = VerifyOutcome::Status::kMemoryLimit;
    } else if (Clock::now() >= deadline) {
      killedFor = VerifyOutcome::Status::kTimedOut;
    } else if (stop != nullptr && stop->load()) {
      killedFor = VerifyOutcome::Status::kFailed;
    }
    if (killedFor != VerifyOutcome::Status::kFinished) ::kill(-pid, SIGKILL);
  }
  // Whatever the game started goes with it; what it wrote last is still in the pipes.
  ::kill(-pid, SIGKILL);
  if (outOpen) Drain(outRead.get(), output);
  if (errOpen) Drain(errRead.get(), errors);
  outcome.wallSeconds = std::chrono::duration<double>(Clock::now() - started).count();
  // ru_maxrss is in KiB on Linux and can show a peak that fell between two samples. It is
  // reported, not held against the bound.
  outcome.peakRssBytes =
      std::max(outcome.peakRssBytes, static_cast<std::size_t>(usage.ru_maxrss) * 1024);
  const double cpuSeconds =
      static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  outcome.cpuSeconds = cpuSeconds;
  // Tested before the wait status, which would show just a SIGKILL and not why it was sent.
  if (killedFor != VerifyOutcome::Status::kFinished) {
    outcome.status = killedFor;
    outcome.reason = killedFor == VerifyOutcome::Status::kMemoryLimit ? "over the memory bound"
                     : killedFor == VerifyOutcome::Status::kTimedOut  ? "over the time bound"
                                                                      : "the service is stopping";
    return outcome;
  }
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    // A SIGKILL this function did not send counts as the hard processor limit only if the time
    // used reaches the bound.
    if (signal == SIGXCPU || (signal == SIGKILL && cpuSeconds >= limits.cpuSeconds)) {
      outcome.status = VerifyOutcome::Status::kCpuLimit;
      outcome.reason = "over the processor-time bound";
    } else {
      outcome.reason = std::string("the game ended on signal ") + ::strsignal(signal);
    }
    return outcome;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.line = FindLine(output, "event result: ");
  // Exit 0 without a result line, or with "none", falls to the last branch and stays kFailed.
  if (code == 0 && !outcome.line.empty() && outcome.line != "event result: none") {
    outcome.status = VerifyOutcome::Status::kFinished;
  } else if (code == 1) {
    outcome.status = VerifyOutcome::Status::kNoResult;
  } else if (code == 2) {
    outcome.status = VerifyOutcome::Status::kRefused;
    outcome.reason = LastLine(errors);
  } else {
    outcome.reason = code == 127 ? "cannot run the game " + binary
                                 : "the game ended with code " + std::to_string(code);
  }
  return outcome;
}

// Counts are clamped: 0 workers become 1, a queue of -5 becomes 0. Threads start in the body, when
// the members they use exist.
VerifierPool::VerifierPool(std::string binary, int workers, int queue, VerifyLimits limits)
    : binary_(std::move(binary)),
      queueLimit_(static_cast<std::size_t>(std::max(queue, 0))),
      workerCount_(static_cast<std::size_t>(std::max(workers, 1))),
      limits_(limits) {
  for (std::size_t i = 0; i < workerCount_; ++i)
    workers_.emplace_back([this] { Work(); });
}

VerifierPool::~VerifierPool() {
  Shutdown();
}

bool VerifierPool::Submit(std::string replay, std::string eventId, Done done) {
  {
    // With 4 workers and a queue of 32, 36 jobs fit and the next is refused.
    const std::lock_guard lock(mutex_);
    // A free worker takes the job at once; beyond the workers, `queue` may wait.
    if (stopping_ || queue_.size() + running_ >= workerCount_ + queueLimit_) return false;
    queue_.push_back(Job{std::move(replay), std::move(eventId), std::move(done)});
  }
  wake_.notify_one();
  return true;
}

void VerifierPool::Shutdown() {
  std::deque<Job> left;
  {
    const std::lock_guard lock(mutex_);
    // A second call after the workers are joined returns here, as the destructor does after an
    // explicit Shutdown.
    if (stopping_.exchange(true) && workers_.empty()) return;
    left.swap(queue_);
  }
  wake_.notify_all();
  // Running checks see the flag and kill their game, so the join is short. A callback must not
  // call Shutdown, as its worker would join itself.
  for (std::thread& worker : workers_)
    worker.join();
  workers_.clear();
  VerifyOutcome stopped;
  stopped.reason = "the service is stopping";
  // Jobs that never started are failed on the thread that called Shutdown, with no lock held.
  for (Job& job : left)
    job.done(stopped);
}

void VerifierPool::Work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Stopping wins over queued jobs; Shutdown has taken those to fail them.
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      // Counted under the same lock as the pop, so Submit never misses a job in between.
      ++running_;
    }
    const VerifyOutcome outcome =
        RunVerification(binary_, job.replay, job.eventId, limits_, &stopping_);
    // Runs unlocked and before the slot is freed, so a slow callback still takes up capacity. An
    // exception from it would end the process.
    job.done(outcome);
    const std::lock_guard lock(mutex_);
    --running_;
  }
}

}  // namespace server
