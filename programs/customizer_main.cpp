// torq-customizer: the product. A real window, the controller over USB HID, no arguments.
#include "programs/desktop_program.h"
#include "platform/hid/hidapi/hidapi_transport.h"

int main() {
  torq::InstallHidapiTransport();
  return torq::RunDesktopProgram();
}
