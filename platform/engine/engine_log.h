// The engine's log file: one line per call, from any thread, flushed at once so that a
// crash loses nothing. An observer (the scenario runner's transcript) may see every line.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/files/state_directory.h"

namespace torq {

class EngineLog {
 public:
  using Observer = std::function<void(std::string_view line)>;

  EngineLog() = default;
  EngineLog(const EngineLog&) = delete;
  EngineLog& operator=(const EngineLog&) = delete;
  ~EngineLog();

  // Creates the file afresh (truncating an old one) and writes `firstLine`. False when the
  // file cannot be created; lines then still reach the observer.
  [[nodiscard]] bool Open(const std::string& path, std::string_view firstLine);
  void Close();
  [[nodiscard]] bool IsOpen() const;
  [[nodiscard]] std::string Path() const;

  // Writes `line` and a newline, flushed, then hands it to the observer.
  void Write(std::string_view line);

  // The observer is called under the log's lock, on the thread that logs (workers too); it
  // must not log itself. An empty function removes it.
  void SetObserver(Observer observer);

 private:
  mutable std::mutex mutex_;
  std::FILE* file_ = nullptr;
  std::string path_;
  Observer observer_;
};

// printf-style formatting into a string (no length limit).
[[nodiscard]] std::string FormatV(const char* format, std::va_list args);

}  // namespace torq
