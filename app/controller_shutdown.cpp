#include "app/controller_shutdown.h"

#include "device/connection.h"
#include "device/hid_device.h"
#include "device/protocol.h"
#include "platform/hid/hid_transport.h"

namespace torq {

void CloseControllerAtExit() {
  std::shared_ptr<HidDevice> device = ConnectedDevice();
  if (!device || !device->isOpen) return;
  device->inputReportsOn = false;
  // The program is ending: a controller that does not answer changes nothing.
  (void)DisableInputReports(*device);
  if (device->HidDevHandle) device->HidDevHandle->FlushInputQueue();
  (void)ResetController(*device, false);
  // Let go of the connection's reference; the handle closes with the last one.
  device.reset();
  ResetConnection();
}

}  // namespace torq
