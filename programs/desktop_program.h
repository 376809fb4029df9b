// The program in a real desktop window, with the desktop's own message boxes and file
// choosers owned by that window. The product and the demo both run it; they differ only in
// which controller transport they install first.
#pragma once

#include <memory>
#include <string>

#include "app/program_entry.h"

namespace torq {

class HidTransport;

// Runs the program (RunProgram) in the real window; returns what RunProgram returns.
// settingsUrl, when not empty, replaces the settings document's built-in address
// (torq-demo's --settings-url; the product never passes one).
[[nodiscard]] ProgramEnd RunDesktopProgram(std::shared_ptr<HidTransport> transport, std::string settingsUrl = {});

}  // namespace torq
