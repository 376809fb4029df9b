/*
 * Wires the system dialogs, an SDL engine and the given transport into a ProgramPlatform and runs
 * the program to its end. The callbacks hold references to locals of RunDesktopProgram, which is
 * sound because RunProgram is called while those locals still exist.
 */
#include "programs/desktop_program.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "app/program.h"
#include "app/program_constants.h"
#include "app/program_entry.h"
#include "build_settings.h"
#include "platform/dialogs/system/system_dialogs.h"
#include "platform/engine/engine_factory.h"
#include "platform/engine/engine_log.h"
#include "platform/engine/sdl/sdl_engine.h"
#include "programs/single_instance.h"

namespace torq {

std::optional<InstanceLock> ClaimDesktopInstance(std::FILE* errors) {
  SystemDialogs dialogs;
  return ClaimSingleInstance(std::getenv("XDG_RUNTIME_DIR"), dialogs, errors);
}

ProgramEnd RunDesktopProgram(std::shared_ptr<HidTransport> transport, std::string settingsUrl, std::optional<int> scale,
                             Dialogs* dialogsOverride) {
  SetDesktopApplicationId(build::kDesktopApplicationId);
  SystemDialogs dialogs;
  // Without a usable path the dialogs run with no store for the last folder.
  if (std::optional<std::string> file =
          LastFolderFile(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), kExecutableName)) {
    dialogs.SetLastFolderStore(LastFolderStore(std::move(*file)));
  }
  ProgramPlatform platform;
  platform.createEngine = [scale](int version) -> std::unique_ptr<Engine> {
    // A request for any other engine version gets no engine.
    if (version != HGE_VERSION) return nullptr;
    auto engine = std::make_unique<SdlEngine>();
    engine->SetScaleRequest(scale);
    return engine;
  };
  // The override replaces only the dialogs the program uses; the window owner below is still set
  // on the system ones.
  platform.dialogs = dialogsOverride != nullptr ? dialogsOverride : &dialogs;
  platform.transport = std::move(transport);
  platform.stateFolder = UserStateDirectory();
  platform.onProgramBuilt = [url = std::move(settingsUrl)](Program& program) { program.settings.urlOverride = url; };
  platform.onWindowCreated = [&dialogs](Engine& engine) { dialogs.SetOwnerWindow(engine.System_GetState(HGE_HWND)); };
  ProgramEnd end;
  // The worker's state is taken while the Program still exists, as RunProgram hands back only the
  // exit code.
  platform.onProgramEnding = [&end](Program& program) {
    end.fetchStillRunning = program.settingsFetch.WorkerRunning();
  };
  end.code = RunProgram(platform);
  return end;
}

}  // namespace torq
