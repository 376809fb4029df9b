#include "app/program_entry.h"

#include <cstdio>
#include <string>

#include "app/frame_loop.h"
#include "app/main_screen.h"
#include "app/program_constants.h"
#include "app/program_services.h"
#include "app/shell_state.h"
#include "assets/atlas_rects.h"
#include "assets/embedded_assets.h"
#include "build_settings.h"
#include "config/configuration_record.h"
#include "config/update_worker.h"
#include "firmware/firmware_update.h"
#include "platform/dialogs/dialogs.h"
#include "platform/engine/hge_font.h"
#include "ui/program_atlas.h"
#include "ui/ui_atlas.h"

namespace torq {
namespace {

// A font from its embedded descriptor and page picture.
std::unique_ptr<hgeFont> CreateEmbeddedFont(Engine& engine, const char* descriptorName, const char* pageName) {
  auto descriptor = assets::Find(descriptorName);
  auto page = assets::Find(pageName);
  return std::make_unique<hgeFont>(&engine, descriptor.data(), descriptor.size(), page.data(), page.size(), false);
}

struct Resources {
  // Device notices are posted from other threads; the watch ends them before the engine goes.
  std::unique_ptr<DeviceChangeWatch> deviceChanges;
  std::unique_ptr<hgeFont> smallFont;
  std::unique_ptr<hgeFont> largeFont;
  std::unique_ptr<UIAtlas> atlas;
};

void StartUp(Engine& engine, Resources& resources, const ProgramPlatform& platform) {
  ShellState& shell = Shell();
  ProgramServices& services = Services();

  // 8. The settings document may announce a newer version and replace the support page.
  if (platform.onWindowCreated) platform.onWindowCreated(engine);
  if (services.fetchSettingsDocument()) services.applySettingsDocument();

  // 9. Give the window exactly its outer size where it stands.
  shell.mainWindow = engine.System_GetState(HGE_HWND);
  int left = 0, top = 0, width = 0, height = 0;
  engine.Window_GetRect(left, top, width, height);
  engine.Window_Move(left, top, kWindowWidth, kWindowHeight);

  // 10, 11.
  services.loadComboDatabase();
  shell.ellipsisWidth = services.computeEllipsisWidth();

  // 12. The two faces every text uses.
  resources.smallFont = CreateEmbeddedFont(engine, "myriad_16s.fnt", "myriad_16s.png");
  resources.largeFont = CreateEmbeddedFont(engine, "myriad_20s.fnt", "myriad_20s.png");
  shell.smallFont = resources.smallFont.get();
  shell.largeFont = resources.largeFont.get();

  // 13. The atlas and its four box styles.
  resources.atlas = std::make_unique<UIAtlas>();
  auto rects = assets::AtlasRects();
  auto picture = assets::Find("atlas.png");
  if (!resources.atlas->Create(engine, rects.data(), static_cast<std::int32_t>(rects.size()), PROGRAM_BOX_STYLES,
                               picture.data(), picture.size())) {
    engine.System_Log("The interface pictures could not be loaded");
  }
  if (!DefineProgramBoxStyles(*resources.atlas)) engine.System_Log("The interface box styles could not be cut");
  shell.uiAtlas = resources.atlas.get();

  // 14 to 17.
  BuildMainScreen();
  shell.controllerConnected = false;
  shell.controllerFirmware = 0;
  resources.deviceChanges = services.registerControllerNotifications(shell.mainWindow);
  services.connectController(nullptr);
}

void ShutDown(Resources& resources) {
  ShellState& shell = Shell();
  ProgramServices& services = Services();
  // 19 to 21. A worker still finishing its run owns the controller until it ends; the
  // controller is closed after it, never under it.
  LiveConfig().unsavedChanges = false;
  JoinControllerUpdateWorker();
  JoinFirmwareUpdateWorker();
  services.closeController();
  shell.controllerConnected = false;
  shell.controllerFirmware = 0;
  // 22 to 24.
  DestroyMainScreen();
  services.discardImage();
  services.freeComboDatabase();
  // 25, 26.
  resources.atlas.reset();  // the atlas frees its texture as it goes
  shell.uiAtlas = nullptr;
  resources.smallFont.reset();
  resources.largeFont.reset();
  shell.smallFont = nullptr;
  shell.largeFont = nullptr;
  // No thread may post a device notice into the engine once it is being shut down.
  resources.deviceChanges.reset();
}
}  // namespace

std::string FormatWindowTitle(const char* version) {
  char title[kTitleBufferSize];
  std::snprintf(title, sizeof title, "Torq Customizer v%s", version);
  return title;
}

int RunProgram(const ProgramPlatform& platform) {
  ShellState& shell = Shell();
  // 1.
  std::unique_ptr<Engine> engine = platform.createEngine ? platform.createEngine(kEngineVersion) : nullptr;
  if (!engine) return 0;
  shell.engine = engine.get();
  shell.dialogs = platform.dialogs;
  if (shell.dialogs != nullptr) {
    Engine* log = engine.get();
    shell.dialogs->SetLogSink([log](const std::string& line) { log->System_Log("%s", line.c_str()); });
  }

  // 2 to 6.
  engine->System_SetState(HGE_LOGFILE, kLogFileName);
  const std::string title = FormatWindowTitle(kProgramVersion);
  shell.supportPageUrl = build::kDefaultSupportUrl;
  engine->System_SetState(HGE_FRAMEFUNC, FrameFunction);
  engine->System_SetState(HGE_RENDERFUNC, RenderFunction);
  engine->System_SetStateMsgFunc(HGE_MSGFUNC, WindowMessageHook);
  engine->System_SetState(HGE_TITLE, title.c_str());
  engine->System_SetState(HGE_SCREENWIDTH, kWindowWidth);
  engine->System_SetState(HGE_SCREENHEIGHT, kWindowHeight);
  engine->System_SetState(HGE_DONTSUSPEND, true);
  engine->System_SetState(HGE_HIDEMOUSE, false);
  engine->System_SetState(HGE_USESOUND, false);
  engine->System_SetState(HGE_WINDOWED, true);
  engine->System_SetState(HGE_SCREENBPP, kWindowBitsPerPixel);
  engine->System_SetState(HGE_FPS, kFramesPerSecond);

  // 7. A borderless window; without one nothing else is set up.
  if (engine->System_Initiate(false)) {
    Resources resources;
    StartUp(*engine, resources, platform);
    // 18.
    engine->System_Start();
    if (platform.onLoopEnded) platform.onLoopEnded(*engine);
    ShutDown(resources);
  }

  // 27.
  engine->System_Shutdown();
  engine->Release();
  if (shell.dialogs != nullptr) shell.dialogs->SetLogSink({});
  shell.engine = nullptr;
  shell.dialogs = nullptr;
  return 0;
}

}  // namespace torq
