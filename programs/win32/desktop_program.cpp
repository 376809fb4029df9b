// The program in a Win32 window, with Windows' own message boxes, file choosers and
// browser; the file choosers remember the last folder themselves.
#include "programs/desktop_program.h"

#include "app/program.h"
#include "app/program_entry.h"
#include "platform/dialogs/win32/win32_dialogs.h"
#include "platform/engine/win32/win32_engine.h"
#include "platform/engine/window_engine.h"
#include "platform/files/state_directory.h"
#include "programs/single_instance.h"

namespace torq {

// Fills a ProgramPlatform with the Windows engine, dialogs, transport and hooks, then hands
// control to RunProgram, which reports back through them. The one-copy claim stands apart: its own
// dialogs get no owner window, and its null folder goes unused because the lock is a named mutex.
std::optional<InstanceLock> ClaimDesktopInstance(std::FILE* errors) {
  Win32Dialogs dialogs;
  return ClaimSingleInstance(nullptr, dialogs, errors);
}

ProgramEnd RunDesktopProgram(std::shared_ptr<HidTransport> transport, std::string settingsUrl, std::optional<int> scale,
                             Dialogs* dialogsOverride) {
  Win32Dialogs dialogs;
  ProgramPlatform platform;
  platform.createEngine = [scale](int version) -> std::unique_ptr<Engine> {
    if (version != HGE_VERSION) return nullptr;
    auto engine = std::make_unique<Win32Engine>();
    engine->SetScaleRequest(scale);
    return engine;
  };
  // An override replaces only what the program asks; the owner window below still goes to the
  // local dialogs.
  platform.dialogs = dialogsOverride != nullptr ? dialogsOverride : &dialogs;
  platform.transport = std::move(transport);
  platform.stateFolder = UserStateDirectory();
  platform.onProgramBuilt = [url = std::move(settingsUrl)](Program& program) { program.settings.urlOverride = url; };
  platform.onWindowCreated = [&dialogs](Engine& engine) { dialogs.SetOwnerWindow(engine.System_GetState(HGE_HWND)); };
  ProgramEnd end;
  // Reads the worker's state while the Program is still at hand, since RunProgram itself returns
  // only the code.
  platform.onProgramEnding = [&end](Program& program) {
    end.fetchStillRunning = program.settingsFetch.WorkerRunning();
  };
  // Assigns the code alone, so the flag set by the hook survives.
  end.code = RunProgram(platform);
  return end;
}

}  // namespace torq
