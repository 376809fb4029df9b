/*
 * Passes formatted log lines and message boxes on to a log and a dialog service, either of which
 * may be null.
 */
#include "status/reporter.h"

#include <cstdarg>
#include <cstdio>

#include "platform/dialogs/dialogs.h"
#include "platform/log/log_sink.h"

namespace torq {

void Reporter::Log(const char* format, ...) const {
  if (log_ == nullptr) return;
  char line[512];
  va_list args;
  va_start(args, format);
  // Text beyond 511 characters is cut; vsnprintf still terminates the line.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  log_->WriteLine(line);
}

void Reporter::ShowError(const std::string& text) const {
  if (dialogs_ != nullptr) dialogs_->ShowError(text);
}

// Without dialogs the answer is no.
bool Reporter::Ask(const std::string& text) const { return dialogs_ != nullptr && dialogs_->AskYesNo(text); }

QuestionAnswer Reporter::Question(const std::string& text) const {
  if (dialogs_ == nullptr) return QuestionAnswer::Unanswered;
  switch (dialogs_->Message(kMessageCaption, text, MessageIcon::Question, MessageButtons::YesNo)) {
    case MessageAnswer::Yes: return QuestionAnswer::Yes;
    case MessageAnswer::No: return QuestionAnswer::No;
    // Any other answer stays distinct from a deliberate No.
    default: return QuestionAnswer::Unanswered;
  }
}

}  // namespace torq
