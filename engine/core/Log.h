#pragma once

#include <cstddef>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { kInfo, kWarning, kError, kException };

// One line of the log as a sink receives it.
struct LogEntry {
  LogLevel level = LogLevel::kInfo;
  std::string text;
};

// A destination for log lines. Sinks are called under the log's lock, from any thread.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(const LogEntry& entry) = 0;
};

// The engine log: info, warning, error and exception lines fanned out to sinks.
// Safe to call from any thread.
class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  // Writes the exception's what() text as an exception line.
  static void Exception(const std::exception& error);
  static void Write(LogLevel level, std::string_view text);

  static void AddSink(std::shared_ptr<LogSink> sink);
  static void RemoveSink(const std::shared_ptr<LogSink>& sink);
  // Back to the single stderr sink (used between tests).
  static void ResetSinks();
  // Turns the stderr sink on or off (tests keep it quiet unless asked).
  static void SetStderr(bool enabled);
};

// Keeps every line written while it lives; the tests' view of the log.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogEntry> Entries() const;
  std::vector<std::string> Lines() const;
  // True when some captured line contains `fragment`.
  bool Contains(std::string_view fragment) const;
  // True when some captured line of that level contains `fragment`.
  bool Contains(LogLevel level, std::string_view fragment) const;
  // How many captured lines contain `fragment`.
  int Count(std::string_view fragment) const;
  void Clear();

 private:
  class Sink;
  std::shared_ptr<Sink> sink_;
};

// Appends lines to a file (the data directory's log), one per line with its level, across
// runs. Once the file would grow past `maxBytes` it becomes "<path>.1" (replacing the older
// one) and a new file is started, so the log keeps the recent past in at most two files.
class FileLogSink final : public LogSink {
 public:
  // An hour of driving writes tens of megabytes (the police line of every frame).
  static constexpr std::size_t kDefaultMaxBytes = std::size_t{8} * 1024 * 1024;

  explicit FileLogSink(const std::string& path, std::size_t maxBytes = kDefaultMaxBytes);
  void Write(const LogEntry& entry) override;
  bool IsOpen() const { return file_ != nullptr; }
  // The older generation's name.
  static std::string OlderPath(const std::string& path) { return path + ".1"; }

 private:
  struct Closer {
    void operator()(std::FILE* f) const;
  };
  void Open();
  void Rotate();

  std::string path_;
  std::size_t maxBytes_ = kDefaultMaxBytes;
  std::size_t size_ = 0;  // bytes in the current file
  std::unique_ptr<std::FILE, Closer> file_;
};

const char* LogLevelName(LogLevel level);

}  // namespace engine
