// The user's folder for the program's own files (the log, the write journal, the last
// folder of the file dialogs): $XDG_STATE_HOME/torq-customizer on POSIX systems,
// %LOCALAPPDATA%\Torq Customizer on Windows.
#pragma once

#include <string>

namespace torq {

// Where a log file named `name` lives: an absolute name as it stands; a relative one in
// `directory` when that is not empty, else in the user's state directory
// ($XDG_STATE_HOME/torq-customizer, else $HOME/.local/state/torq-customizer). The directory
// is created (mode 0700) when missing. "" when there is nowhere to put it.
[[nodiscard]] std::string ResolveLogPath(const std::string& name, const std::string& directory);

// The user's state directory for the program, not created; "" when HOME is unknown.
[[nodiscard]] std::string UserStateDirectory();

}  // namespace torq
