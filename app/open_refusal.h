// A controller that is on the bus but cannot be opened: without a word the waiting screen
// would just keep waiting, so the player is told which node, why, and what to do.
#pragma once

#include <string>

#include "connection/controller_connection.h"

namespace torq {

class Reporter;

// The box's text and the log line for a refusal (the path masked for the log).
[[nodiscard]] std::string OpenRefusalBox(const OpenRefusal& refusal);
[[nodiscard]] std::string OpenRefusalLogLine(const OpenRefusal& refusal);

// Logs the refusal and shows its box.
void ShowOpenRefusal(const Reporter& reporter, const OpenRefusal& refusal);

}  // namespace torq
