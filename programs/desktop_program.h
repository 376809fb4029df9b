// The program in a real desktop window, with the desktop's own message boxes and file
// choosers owned by that window. The product and the demo both run it; they differ only in
// which controller transport they install first.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/program_entry.h"

namespace torq {

class HidTransport;

// Runs the program (RunProgram) in the real window; returns what RunProgram returns.
// settingsUrl, when not empty, replaces the settings document's built-in address
// (torq-demo's --settings-url; the product never passes one). scale is the window's
// enlargement asked for on the command line (none: the desktop's).
[[nodiscard]] ProgramEnd RunDesktopProgram(std::shared_ptr<HidTransport> transport, std::string settingsUrl = {},
                                           std::optional<int> scale = std::nullopt);

}  // namespace torq
