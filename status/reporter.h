// How the configuration, firmware and connection code reaches the log and the player: one
// printf-style line into the engine's log, and the program's modal message boxes.
//
// The program builds one Reporter over its engine and dialogs and hands it down. A Reporter
// without an engine logs nothing, and one without dialogs shows nothing and answers No
// (early start-up, and tests that do not watch either).
#pragma once

#include <string>

#include "device/link_context.h"

namespace torq {

class Dialogs;
class Engine;

class Reporter {
 public:
  Reporter() = default;
  Reporter(Engine* engine, Dialogs* dialogs) : engine_(engine), dialogs_(dialogs) {}

  void Log(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  // An error box with the program's caption, owned by the main window.
  void ShowError(const std::string& text) const;
  // A Yes/No question box; true only for Yes.
  [[nodiscard]] bool Ask(const std::string& text) const;

  // The same log for the controller link.
  [[nodiscard]] LinkContext::LogSink LinkLog() const;

  [[nodiscard]] Engine* engine() const { return engine_; }
  [[nodiscard]] Dialogs* dialogs() const { return dialogs_; }

 private:
  Engine* engine_ = nullptr;
  Dialogs* dialogs_ = nullptr;
};

}  // namespace torq
