#include "tools/runner/transcript.h"

#include <fstream>

namespace torq {

namespace {

// Log lines may hold bytes of a file name in another encoding, or a text cut in the middle
// of a character; the line must still be JSON.
std::string Dump(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

std::string JsonString(std::string_view text) { return Dump(std::string(text)); }

TranscriptEvent::TranscriptEvent(std::string_view event) : fields_(nlohmann::ordered_json::object()) {
  fields_["event"] = std::string(event);
}

TranscriptEvent& TranscriptEvent::Text(std::string_view key, std::string_view value) {
  fields_[std::string(key)] = std::string(value);
  return *this;
}

TranscriptEvent& TranscriptEvent::Number(std::string_view key, std::int64_t value) {
  fields_[std::string(key)] = value;
  return *this;
}

TranscriptEvent& TranscriptEvent::Null(std::string_view key) {
  fields_[std::string(key)] = nullptr;
  return *this;
}

std::string TranscriptEvent::Line() const { return Dump(fields_); }

void Transcript::Add(const TranscriptEvent& event) {
  std::lock_guard lock(mutex_);
  lines_.push_back(event.Line());
}

std::vector<std::string> Transcript::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool Transcript::WriteTo(const std::string& path) const {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  for (const std::string& line : Lines()) file << line << '\n';
  file.flush();
  return static_cast<bool>(file);
}

}  // namespace torq
