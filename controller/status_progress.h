// The progress sink over the program's shared progress values: the window's progress panel
// draws them each frame, and the link's transfers move the same percentage.
#pragma once

#include "controller/progress_sink.h"
#include "status/program_status.h"

namespace torq {

class StatusProgress final : public ProgressSink {
 public:
  explicit StatusProgress(ProgramStatus& status) : status_(status) {}
  void Heading(const char* text) override { status_.progressHeading = text; }
  void Step(const char* text) override { status_.progressStep = text; }
  void Percent(int percent) override { status_.progressPercent = percent; }

 private:
  ProgramStatus& status_;
};

}  // namespace torq
