// One fixed log line of the controller link, written to the engine's log when an engine
// is set (tests without one log nothing).
#pragma once

namespace torq {

void DeviceLog(const char* text);

}  // namespace torq
