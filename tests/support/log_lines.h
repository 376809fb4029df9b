// The log lines of any part given this as its log sink (or of an engine whose log observer
// adds them), collected for a test. Lines may come from a worker thread while the test
// reads, so every access takes the lock.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/log_sink.h"

namespace torq::testing {

class LogLines final : public LogSink {
 public:
  void WriteLine(std::string_view line) override { Add(line); }
  // One line, for an observer that also does something else with it.
  void Add(std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
  }

  [[nodiscard]] std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  [[nodiscard]] long Count(const std::string& line) const {
    std::lock_guard lock(mutex_);
    return static_cast<long>(std::count(lines_.begin(), lines_.end(), line));
  }
  [[nodiscard]] bool Contains(const std::string& line) const { return Count(line) > 0; }
  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace torq::testing
