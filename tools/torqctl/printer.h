// Where a command's result goes: text for people or the JSON contract for scripts, on
// standard output; and the steps -v asks for, on standard error.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/log/log_text.h"

namespace torq::torqctl {

// Every line reaches a terminal and may hold outside text (file names, device paths, another
// program's note of itself): each is masked, so no escape, bell or line break in it acts.
inline std::string ForTerminal(std::string_view text) {
  std::string shown;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    shown += MaskedForLog(text.substr(start, stop - start));
    if (end == std::string_view::npos) break;
    shown += '\n';
    start = end + 1;
  }
  return shown;
}

class Printer {
 public:
  Printer(bool json, bool quiet, int verbosity) : json_(json), quiet_(quiet), verbosity_(verbosity) {}

  [[nodiscard]] bool Json() const { return json_; }
  // Text output; nothing under --json or --quiet.
  void Text(const std::string& text) const {
    if (!json_ && !quiet_) std::fputs(ForTerminal(text).c_str(), stdout);
  }
  // One line: a line break in outside text inside it is masked too.
  void Line(const std::string& text) const {
    if (!json_ && !quiet_) std::printf("%s\n", MaskedForLog(text).c_str());
  }
  // The one JSON object of the run; nothing without --json.
  void Object(const nlohmann::ordered_json& object) const {
    if (json_) std::fputs((object.dump(2) + "\n").c_str(), stdout);
  }
  // A step of the work, with -v.
  void Step(const std::string& text) const {
    if (verbosity_ >= 1) std::fprintf(stderr, "torqctl: %s\n", MaskedForLog(text).c_str());
  }

 private:
  bool json_;
  bool quiet_;
  int verbosity_;
};

}  // namespace torq::torqctl
