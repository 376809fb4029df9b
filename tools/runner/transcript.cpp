#include "tools/runner/transcript.h"

#include <cstdio>
#include <fstream>

namespace torq {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
          out += escaped;
        } else {
          out.push_back(c);
        }
    }
  }
  out += "\"";
  return out;
}

TranscriptEvent::TranscriptEvent(std::string_view event) { body_ = "\"event\":" + JsonString(event); }

TranscriptEvent& TranscriptEvent::Text(std::string_view key, std::string_view value) {
  return Raw(key, JsonString(value));
}

TranscriptEvent& TranscriptEvent::Number(std::string_view key, std::int64_t value) {
  return Raw(key, std::to_string(value));
}

TranscriptEvent& TranscriptEvent::Null(std::string_view key) { return Raw(key, "null"); }

TranscriptEvent& TranscriptEvent::Raw(std::string_view key, std::string_view json) {
  body_ += ",";
  body_ += JsonString(key);
  body_ += ":";
  body_ += json;
  return *this;
}

std::string TranscriptEvent::Line() const { return "{" + body_ + "}"; }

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
