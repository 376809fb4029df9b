/*
 * Forwards log lines, error boxes and questions to the engine and dialogs the shell holds at the
 * moment of each call.
 */
#include "config/record_log.h"

#include <cstdarg>
#include <cstdio>

#include "app/shell_state.h"
#include "platform/dialogs/dialogs.h"

namespace torq {

void LogLine(const char* format, ...) {
  Engine* engine = Shell().engine;
  if (engine == nullptr) return;
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // Passed as an argument, so a percent sign in the finished text is not read as a format.
  engine->System_Log("%s", line);
}

void ShowErrorMessage(const std::string& text) {
  if (Dialogs* dialogs = Shell().dialogs) dialogs->ShowError(text);
}

bool AskQuestion(const std::string& text) {
  Dialogs* dialogs = Shell().dialogs;
  return dialogs != nullptr && dialogs->AskYesNo(text);
}

}  // namespace torq
