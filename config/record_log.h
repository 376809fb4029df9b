// How the configuration and connection code reaches the log and the user: one printf-style
// line into the engine's log, and the program's modal message boxes. Both do nothing when
// the shell has no engine or no dialogs yet (early start-up, unit tests without them).
#pragma once

#include <string>

namespace torq {

void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// An error box with the program's caption, owned by the main window.
void ShowErrorMessage(const std::string& text);
// A Yes/No question box; true only for Yes. False when no dialogs are installed.
[[nodiscard]] bool AskQuestion(const std::string& text);

}  // namespace torq
