/*
 * Hands text to the engine's log as a %s argument, so percent signs in it print literally.
 */
#include "device/device_log.h"

#include "app/shell_state.h"

namespace torq {

void DeviceLog(const char* text) {
  if (Engine* engine = Shell().engine) engine->System_Log("%s", text);
}

}  // namespace torq
