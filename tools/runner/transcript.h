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

#include <nlohmann/json.hpp>

namespace torq {

// `text` as a JSON string literal, quotes included, as the transcript writes it: bytes that
// are not UTF-8 become U+FFFD, so that every line stays JSON.
[[nodiscard]] std::string JsonString(std::string_view text);

// One event under construction: fields are kept in the order they are added.
class TranscriptEvent {
 public:
  explicit TranscriptEvent(std::string_view event);
  TranscriptEvent& Text(std::string_view key, std::string_view value);
  TranscriptEvent& Number(std::string_view key, std::int64_t value);
  TranscriptEvent& Null(std::string_view key);
  // The event as one line of JSON without spaces: {"event":"log","text":"..."}.
  [[nodiscard]] std::string Line() const;

 private:
  nlohmann::ordered_json fields_;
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
