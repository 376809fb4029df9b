/*
 * Wraps a device path in a device-interface broadcast and posts it to the engine, either as an
 * arrival or as a completed removal.
 */
#include "platform/engine/engine.h"
#include "platform/hid/win32/win32_hid_transport.h"

namespace torq {

void PostDeviceArrival(Engine& engine, std::string path) {
  engine.System_PostDeviceChange(DBT_DEVICEARRIVAL, DeviceBroadcast{DBT_DEVTYP_DEVICEINTERFACE, std::move(path)});
}

void PostDeviceRemoval(Engine& engine, std::string path) {
  engine.System_PostDeviceChange(DBT_DEVICEREMOVECOMPLETE,
                                 DeviceBroadcast{DBT_DEVTYP_DEVICEINTERFACE, std::move(path)});
}

}  // namespace torq
