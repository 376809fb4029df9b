#include "programs/desktop_program.h"

#include "app/program_entry.h"
#include "platform/dialogs/system/system_dialogs.h"
#include "platform/engine/engine_factory.h"

namespace torq {

int RunDesktopProgram() {
  SystemDialogs dialogs;
  ProgramPlatform platform;
  platform.createEngine = [](int version) { return hgeCreate(version); };
  platform.dialogs = &dialogs;
  platform.onWindowCreated = [&dialogs](Engine& engine) {
    dialogs.SetOwnerWindow(engine.System_GetState(HGE_HWND));
  };
  return RunProgram(platform);
}

}  // namespace torq
