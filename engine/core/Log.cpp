/*
 * Delivers each log line to stderr and to the registered sinks, and supplies two sinks: one that
 * captures lines in memory and one that writes a size-capped file. The level helpers lead to
 * Log::Write, which builds one entry and, holding the single state mutex, passes it first to
 * stderr if enabled and then to the sinks in the order they were added. LogCapture registers its
 * sink for its own lifetime and answers queries from copies. Sinks run with that non-recursive
 * mutex held, so a sink's Write must not log or add or remove sinks.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

namespace engine {
namespace {

class StderrSink final : public LogSink {
 public:
  void Write(const LogEntry& entry) override {
    std::fprintf(stderr, "[%s] %s\n", LogLevelName(entry.level), entry.text.c_str());
  }
};

struct LogState {
  std::mutex mutex;  // guards sinks and every sink's Write
  std::vector<std::shared_ptr<LogSink>> sinks;
  // Kept apart from sinks, so clearing that list cannot lose it and SetStderr only has to flip a
  // flag.
  std::shared_ptr<LogSink> stderrSink = std::make_shared<StderrSink>();
  bool stderrEnabled = true;
};

LogState& State() {
  // Built on first use, so code that logs during static initialisation already finds a working
  // state.
  static LogState state;
  return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::kInfo:
      return "info";
    case LogLevel::kWarning:
      return "warning";
    case LogLevel::kError:
      return "error";
    case LogLevel::kException:
      return "exception";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "info";
}

void Log::Info(std::string_view text) {
  Write(LogLevel::kInfo, text);
}
void Log::Warning(std::string_view text) {
  Write(LogLevel::kWarning, text);
}
void Log::Error(std::string_view text) {
  Write(LogLevel::kError, text);
}
void Log::Exception(const std::exception& error) {
  Write(LogLevel::kException, error.what());
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& state = State();
  // Copied before the lock is taken, which keeps the allocation outside it. The view need not end
  // in a null, while the stderr sink prints through c_str().
  const LogEntry entry{level, std::string(text)};
  const std::lock_guard lock(state.mutex);
  if (state.stderrEnabled) state.stderrSink->Write(entry);
  for (const auto& sink : state.sinks)
    sink->Write(entry);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
  LogState& state = State();
  const std::lock_guard lock(state.mutex);
  state.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
  LogState& state = State();
  const std::lock_guard lock(state.mutex);
  // Compares pointers: a sink added twice is removed entirely, and an unknown one changes nothing.
  std::erase(state.sinks, sink);
}

void Log::ResetSinks() {
  LogState& state = State();
  const std::lock_guard lock(state.mutex);
  state.sinks.clear();
  state.stderrEnabled = true;
}

void Log::SetStderr(bool enabled) {
  LogState& state = State();
  const std::lock_guard lock(state.mutex);
  state.stderrEnabled = enabled;
}

// Has its own mutex because readers do not take the log lock. Writers take the log lock first and
// then this one; readers take only this one.
class LogCapture::Sink final : public LogSink {
 public:
  void Write(const LogEntry& entry) override {
    const std::lock_guard lock(mutex);
    entries.push_back(entry);
  }
  mutable std::mutex mutex;  // guards entries (written under the log lock, read by tests)
  std::vector<LogEntry> entries;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
  Log::AddSink(sink_);
}
LogCapture::~LogCapture() {
  // Waits for the log lock, so a write in progress finishes first and no later line reaches the
  // sink.
  Log::RemoveSink(sink_);
}

std::vector<LogEntry> LogCapture::Entries() const {
  const std::lock_guard lock(sink_->mutex);
  return sink_->entries;
}

std::vector<std::string> LogCapture::Lines() const {
  std::vector<std::string> lines;
  for (const auto& e : Entries())
    lines.push_back(e.text);
  return lines;
}

bool LogCapture::Contains(std::string_view fragment) const {
  // An empty fragment is found in every text, so it gives true as soon as one line is captured.
  return Count(fragment) > 0;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  const auto entries = Entries();
  return std::any_of(entries.begin(), entries.end(), [&](const LogEntry& e) {
    return e.level == level && e.text.find(fragment) != std::string::npos;
  });
}

int LogCapture::Count(std::string_view fragment) const {
  const auto entries = Entries();
  return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const LogEntry& e) {
    return e.text.find(fragment) != std::string::npos;
  }));
}

void LogCapture::Clear() {
  const std::lock_guard lock(sink_->mutex);
  sink_->entries.clear();
}

void FileLogSink::Closer::operator()(std::FILE* f) const {
  // The unique_ptr is the owner; this is its deleter.
  if (f != nullptr) std::fclose(f);  // NOLINT(cppcoreguidelines-owning-memory)
}

FileLogSink::FileLogSink(const std::string& path, std::size_t maxBytes)
    : path_(path), maxBytes_(maxBytes) {
  // Must come before the cap check, because it sets size_ from the existing file. With a cap of
  // 100, a file of 100 bytes is rotated at once and one of 99 is kept.
  Open();
  if (file_ && size_ >= maxBytes_) Rotate();
}

void FileLogSink::Open() {
  // The unique_ptr owns it from here; Closer closes it.
  file_.reset(std::fopen(path_.c_str(), "a"));  // NOLINT(cppcoreguidelines-owning-memory)
  size_ = 0;
  if (!file_) return;
  // Appending: what earlier runs wrote counts towards the cap.
  if (std::fseek(file_.get(), 0, SEEK_END) == 0) {
    const long end = std::ftell(file_.get());
    // ftell gives -1 on failure; size_ then stays 0.
    if (end > 0) size_ = static_cast<std::size_t>(end);
  }
}

void FileLogSink::Rotate() {
  // Closed before the rename, since some systems refuse to rename an open file.
  file_.reset();
  // Called under the log's lock: nothing else writes the file meanwhile. If the rename fails
  // the file is started afresh rather than left to grow.
  if (std::rename(path_.c_str(), OlderPath(path_).c_str()) != 0) std::remove(path_.c_str());
  Open();
}

void FileLogSink::Write(const LogEntry& entry) {
  // Nothing reopens a file that failed to open, so this sink drops its entries from then on while
  // other sinks still get them.
  if (!file_) return;
  const std::string line = std::string("[") + LogLevelName(entry.level) + "] " + entry.text + "\n";
  // A line longer than the whole cap still goes into a file of its own.
  if (size_ > 0 && size_ + line.size() > maxBytes_) {
    // With a cap of 100 and 90 bytes written, a line of 10 still fits, while one of 11 rotates
    // first.
    Rotate();
    if (!file_) return;
  }
  std::fwrite(line.data(), 1, line.size(), file_.get());
  // Flushed per line, so lines already written survive a crash of the process.
  std::fflush(file_.get());
  size_ += line.size();
}

}  // namespace engine
