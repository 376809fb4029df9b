// The product runs once per user: a second start tells the player that the tool is already
// running (on the terminal and in a message box) and ends, instead of opening a second window
// that would compete for the controller. Raising the first window from outside is not
// something every desktop allows (Wayland does not), so the tool says so instead.
#pragma once

#include <cstdio>
#include <optional>

#include "platform/desktop/instance_lock.h"

namespace torq {

class Dialogs;

inline constexpr const char* kAlreadyRunningText =
    "Torq Customizer is already running.\nSwitch to its window to go on.";

// The lock to hold for the whole run, or nullopt when another copy runs (the player has then
// been told). Without a runtime folder the program runs unguarded, with a warning on `errors`.
[[nodiscard]] std::optional<InstanceLock> ClaimSingleInstance(const char* runtimeDir, Dialogs& dialogs,
                                                              std::FILE* errors);

}  // namespace torq
