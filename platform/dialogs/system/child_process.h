// Starting desktop helper programs (zenity, kdialog, xdg-open) without a shell: the program
// is found on PATH and started with posix_spawn and an argument vector, so no text we pass
// (a file filter, an address from the network) can ever be read as a command.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace torq {

// The full path of `program` in the folders of PATH (or the usual system folders when PATH is
// unset), or nullopt when no runnable file of that name exists.
[[nodiscard]] std::optional<std::string> FindProgram(const std::string& program);

struct ChildResult {
  int spawnError = 0;   // errno from posix_spawn (or pipe); 0 when the child started
  bool exited = false;  // it ended within the wait limit by itself
  int exitCode = -1;    // its exit status when exited
  std::string output;   // what it wrote to standard output (when captured)
};

// Starts argv[0] (a full path) with the arguments, standard input from /dev/null. With
// captureOutput its standard output is collected. Waits at most `waitLimit`; a child still
// running then is left to run and reaped in the background (a browser opener that stays
// in the foreground must not freeze the window).
[[nodiscard]] ChildResult RunChild(const std::vector<std::string>& argv, bool captureOutput,
                                   std::chrono::milliseconds waitLimit);

}  // namespace torq
