// How the configuration, firmware and connection code reaches the log and the player: one
// printf-style line into the program's log, and the program's modal message boxes.
//
// The program builds one Reporter over its log and dialogs and hands it down. A Reporter
// without a log logs nothing, and one without dialogs shows nothing and answers No
// (early start-up, and tests that do not watch either).
#pragma once

#include <string>

#include "platform/log/printf_format.h"

namespace torq {

class Dialogs;
class LogSink;

// A Yes/No question's outcome. Unanswered: the box could not be shown, or was closed
// without a button; that is neither Yes nor No.
enum class QuestionAnswer { Yes, No, Unanswered };

class Reporter {
 public:
  Reporter() = default;
  Reporter(LogSink* log, Dialogs* dialogs) : log_(log), dialogs_(dialogs) {}

  void Log(const char* format, ...) const __attribute__((format(TORQ_PRINTF_FORMAT, 2, 3)));
  // An error box with the program's caption, owned by the main window.
  void ShowError(const std::string& text) const;
  // A Yes/No question box; true only for Yes.
  [[nodiscard]] bool Ask(const std::string& text) const;
  // The same box, telling a No from a box that got no answer (Unanswered also without
  // dialogs).
  [[nodiscard]] QuestionAnswer Question(const std::string& text) const;

  // The same log for the controller link; nullptr when there is none.
  [[nodiscard]] LogSink* logSink() const { return log_; }
  [[nodiscard]] Dialogs* dialogs() const { return dialogs_; }

 private:
  LogSink* log_ = nullptr;
  Dialogs* dialogs_ = nullptr;
};

}  // namespace torq
