// The engine's log file: one line per call, from any thread, flushed at once so that a
// crash loses nothing. An observer (the scenario runner's transcript) may see every line.
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/files/own_folder.h"
#include "platform/files/state_directory.h"
#include "platform/log/log_sink.h"

namespace torq {

class EngineLog final : public LogSink {
 public:
  using Observer = std::function<void(std::string_view line)>;

  EngineLog() = default;
  EngineLog(const EngineLog&) = delete;
  EngineLog& operator=(const EngineLog&) = delete;
  ~EngineLog();

  // Creates the file afresh (emptying an old one) and writes `firstLine`. False when the
  // file cannot be created, or something other than a regular file is in its place (a link,
  // a named pipe: left as it is, and said on standard error); lines then still reach the
  // observer.
  [[nodiscard]] bool Open(const std::string& path, std::string_view firstLine);
  void Close();
  [[nodiscard]] bool IsOpen() const;
  [[nodiscard]] std::string Path() const;

  // Writes `line` and a newline, flushed, then hands it to the observer.
  void WriteLine(std::string_view line) override;

  // The observer is called under the log's lock, on the thread that logs (workers too); it
  // must not log itself. An empty function removes it.
  void SetObserver(Observer observer);

 private:
  mutable std::mutex mutex_;
  RegularFile file_;
  std::string path_;
  Observer observer_;
};

}  // namespace torq
