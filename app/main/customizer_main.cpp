// torq-customizer: the product. A real window, the controller over USB HID, no arguments.
#include "app/program_entry.h"
#include "platform/dialogs/system/system_dialogs.h"
#include "platform/engine/engine_factory.h"
#include "platform/hid/hidapi/hidapi_transport.h"

int main() {
  using namespace torq;
  InstallHidapiTransport();
  SystemDialogs dialogs;
  ProgramPlatform platform;
  platform.createEngine = [](int version) { return hgeCreate(version); };
  platform.dialogs = &dialogs;
  platform.onWindowCreated = [&dialogs](Engine& engine) {
    dialogs.SetOwnerWindow(reinterpret_cast<SDL_Window*>(engine.System_GetState(HGE_HWND)));
  };
  return RunProgram(platform);
}
