// The scenario transcript: one JSON object a line, each with an "event" field, in the
// order things happened. Log lines may arrive from worker threads, so writing is locked.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torq {

// `text` as a JSON string literal, quotes included.
[[nodiscard]] std::string JsonString(std::string_view text);

// One event under construction: fields are kept in the order they are added.
class TranscriptEvent {
 public:
  explicit TranscriptEvent(std::string_view event);
  TranscriptEvent& Text(std::string_view key, std::string_view value);
  TranscriptEvent& Number(std::string_view key, std::int64_t value);
  TranscriptEvent& Null(std::string_view key);
  TranscriptEvent& Raw(std::string_view key, std::string_view json);
  [[nodiscard]] std::string Line() const;

 private:
  std::string body_;
};

class Transcript {
 public:
  void Add(const TranscriptEvent& event);
  [[nodiscard]] std::vector<std::string> Lines() const;
  // Writes every line to path; false when the file cannot be written.
  [[nodiscard]] bool WriteTo(const std::string& path) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace torq
