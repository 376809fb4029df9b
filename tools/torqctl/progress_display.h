// Progress of long work on standard error: one bar line redrawn in place when it is a
// terminal, plain lines (one per step) when it goes to a file or a pipe.
#pragma once

#include <cstdio>
#include <string>

#include "tools/torqctl/controller_session.h"

namespace torq::torqctl {

class ProgressDisplay {
 public:
  ProgressDisplay(std::FILE* out, bool terminal, bool quiet) : out_(out), terminal_(terminal), quiet_(quiet) {}
  ~ProgressDisplay() { Finish(); }
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  void Show(const ProgressSample& sample);
  // Ends a bar line so that what follows starts on a line of its own.
  void Finish();

 private:
  std::FILE* out_;
  bool terminal_;
  bool quiet_;
  bool barOpen_ = false;
  std::string lastLine_;
};

// The bar line for a sample, e.g. "Erasing Flash [######              ]  30%".
[[nodiscard]] std::string ProgressBarLine(const ProgressSample& sample, int width);

}  // namespace torq::torqctl
