#include "app/controller_shutdown.h"

#include "device/hid_device.h"
#include "device/protocol.h"
#include "platform/hid/hid_transport.h"

namespace torq {

void CloseControllerAtExit() {
  std::shared_ptr<HidDevice> device = ActiveHidDevice();
  if (!device || !device->isOpen) return;
  device->inputReportsOn = false;
  // The program is ending: a controller that does not answer changes nothing.
  (void)DisableInputReports(*device);
  if (device->HidDevHandle) device->HidDevHandle->FlushInputQueue();
  (void)ResetController(*device, false);
  // The connection keeps its own reference until it is reset; the open handle closes when
  // the last reference goes.
  ResetActiveHidDevice();
}

}  // namespace torq
