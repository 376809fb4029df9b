// The program in a real desktop window, with the desktop's own message boxes and file
// choosers owned by that window. The product and the demo both run it; they differ only in
// which controller transport they install first.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/program_entry.h"
#include "platform/desktop/instance_lock.h"

namespace torq {

class Dialogs;
class HidTransport;

// Runs the program (RunProgram) in the real window; returns what RunProgram returns.
// settingsUrl, when not empty, replaces the settings document's built-in address
// (torq-demo's --settings-url; the product never passes one). scale is the window's
// enlargement asked for on the command line (none: the desktop's). dialogs, when given,
// answers the window's boxes and choosers instead of the desktop's (torq-demo --control; the
// product never passes any).
[[nodiscard]] ProgramEnd RunDesktopProgram(std::shared_ptr<HidTransport> transport, std::string settingsUrl = {},
                                           std::optional<int> scale = std::nullopt, Dialogs* dialogs = nullptr);

// The product's one-copy lock for the whole run (single_instance.h), with the desktop's own
// message box for a second start; nullopt when another copy runs.
[[nodiscard]] std::optional<InstanceLock> ClaimDesktopInstance(std::FILE* errors);

}  // namespace torq
