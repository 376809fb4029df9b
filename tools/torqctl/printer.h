// Where a command's result goes: text for people or the JSON contract for scripts, on
// standard output; and the steps -v asks for, on standard error.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace torq::torqctl {

class Printer {
 public:
  Printer(bool json, bool quiet, int verbosity) : json_(json), quiet_(quiet), verbosity_(verbosity) {}

  [[nodiscard]] bool Json() const { return json_; }
  // Text output; nothing under --json or --quiet.
  void Text(const std::string& text) const {
    if (!json_ && !quiet_) std::fputs(text.c_str(), stdout);
  }
  void Line(const std::string& text) const { Text(text + "\n"); }
  // The one JSON object of the run; nothing without --json.
  void Object(const nlohmann::ordered_json& object) const {
    if (json_) std::fputs((object.dump(2) + "\n").c_str(), stdout);
  }
  // A step of the work, with -v.
  void Step(const std::string& text) const {
    if (verbosity_ >= 1) std::fprintf(stderr, "torqctl: %s\n", text.c_str());
  }

 private:
  bool json_;
  bool quiet_;
  int verbosity_;
};

}  // namespace torq::torqctl
