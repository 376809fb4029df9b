#include "app/program_entry.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/controller_fade.h"
#include "app/frame_loop.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "app/program_constants.h"
#include "app/program_services.h"
#include "app/shell_state.h"
#include "app/title_bar.h"
#include "assets/atlas_rects.h"
#include "assets/embedded_assets.h"
#include "build_settings.h"
#include "config/configuration_record.h"
#include "controller/firmware_update.h"
#include "controller/update_worker.h"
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

// What start-up creates for the window and shutdown frees again, in that order.
struct Resources {
  // Device notices are posted from other threads; the watch ends them before the program's
  // queue goes.
  std::unique_ptr<DeviceChangeWatch> deviceChanges;
  std::unique_ptr<hgeFont> smallFont;
  std::unique_ptr<hgeFont> largeFont;
  std::unique_ptr<UIAtlas> atlas;
};

// The engine calls back into this program: the frame and the drawing.
void InstallEngineCallbacks(Engine& engine, Program& program) {
  engine.System_SetState(HGE_FRAMEFUNC, [&program] { return program.frameLoop.Frame(); });
  engine.System_SetState(HGE_RENDERFUNC, [&program] { return program.frameLoop.Render(); });
}

// The log, the callbacks and the window's title, size, rate and flags, before it opens.
void ConfigureWindow(Engine& engine, Program& program) {
  engine.System_SetState(HGE_LOGFILE, kLogFileName);
  const std::string title = FormatWindowTitle(kProgramVersion);
  InstallEngineCallbacks(engine, program);
  engine.System_SetState(HGE_TITLE, title.c_str());
  engine.System_SetState(HGE_SCREENWIDTH, kWindowWidth);
  engine.System_SetState(HGE_SCREENHEIGHT, kWindowHeight);
  engine.System_SetState(HGE_DONTSUSPEND, true);
  engine.System_SetState(HGE_HIDEMOUSE, false);
  engine.System_SetState(HGE_USESOUND, false);
  engine.System_SetState(HGE_WINDOWED, true);
  engine.System_SetState(HGE_SCREENBPP, kWindowBitsPerPixel);
  engine.System_SetState(HGE_FPS, kFramesPerSecond);
}

// The settings document may announce a newer version and replace the support page. It is
// fetched beside the window and applied by the first frame after it arrived; a document
// the fetch did not accept changes nothing.
void ApplyFetchedSettings(ProgramServices& services) { services.startSettingsFetch(); }

// The window manager may have given the borderless window another size: it gets exactly
// its own outer size again, where it stands.
void FitWindow(Engine& engine) {
  int left = 0, top = 0, width = 0, height = 0;
  engine.Window_GetRect(left, top, width, height);
  engine.Window_Move(left, top, kWindowWidth, kWindowHeight);
}

// The two faces every text uses, and the atlas with its four box styles.
void LoadInterfaceResources(Engine& engine, Resources& resources, ShellState& shell) {
  resources.smallFont = CreateEmbeddedFont(engine, "myriad_16s.fnt", "myriad_16s.png");
  resources.largeFont = CreateEmbeddedFont(engine, "myriad_20s.fnt", "myriad_20s.png");
  shell.smallFont = resources.smallFont.get();
  shell.largeFont = resources.largeFont.get();

  resources.atlas = std::make_unique<UIAtlas>();
  auto rects = assets::AtlasRects();
  auto picture = assets::Find("atlas.png");
  if (!resources.atlas->Create(engine, rects.data(), static_cast<std::int32_t>(rects.size()), PROGRAM_BOX_STYLES,
                               picture.data(), picture.size())) {
    engine.Log().WriteLine("The interface pictures could not be loaded");
  }
  if (!DefineProgramBoxStyles(*resources.atlas)) engine.Log().WriteLine("The interface box styles could not be cut");
  shell.uiAtlas = resources.atlas.get();
}

// Arrivals and removals start reaching the window, then, once the window shows its first
// picture, a controller that is already plugged in is picked up: one plugged in between
// the two steps still arrives as a notice.
void ConnectFirstController(Program& program, Resources& resources) {
  ShellState& shell = program.shell;
  shell.controllerConnected = false;
  shell.controllerFirmware = 0;
  // A change posted while the window waits for events wakes it, so the next frame takes it.
  Engine* engine = shell.engine;
  if (engine != nullptr) program.deviceChanges.SetWake([engine] { engine->System_Wake(); });
  // So is the end of a controller job.
  if (engine != nullptr) program.controllerJobs.SetWake([engine] { engine->System_Wake(); });
  resources.deviceChanges = program.services.registerControllerNotifications(shell.mainWindow);
  program.firstSearch = FirstControllerSearch::AfterFirstFrame;
}

void StartUp(Engine& engine, Program& program, Resources& resources, const ProgramPlatform& platform) {
  ShellState& shell = program.shell;
  ProgramServices& services = program.services;
  // The desktop dialogs take the window as their owner before any box can show.
  if (platform.onWindowCreated) platform.onWindowCreated(engine);
  ApplyFetchedSettings(services);
  shell.mainWindow = engine.System_GetState(HGE_HWND);
  FitWindow(engine);
  services.loadComboDatabase();
  shell.ellipsisWidth = services.computeEllipsisWidth();
  LoadInterfaceResources(engine, resources, shell);
  program.BuildScreens();
  program.drag.LetDesktopMove(engine.Window_SetDragArea(program.titleBar.DragArea()));
  ConnectFirstController(program, resources);
}

// A worker still finishing its run owns the controller until it ends; the controller is
// closed after it, never under it.
void StopControllerWork(Program& program) {
  program.controllerJobs.Stop();
  program.live.unsavedChanges = false;
  program.services.closeController();
  program.shell.controllerConnected = false;
  program.shell.controllerFirmware = 0;
}

void FreeInterfaceResources(Resources& resources, ShellState& shell) {
  resources.atlas.reset();  // the atlas frees its texture as it goes
  shell.uiAtlas = nullptr;
  resources.smallFont.reset();
  resources.largeFont.reset();
  shell.smallFont = nullptr;
  shell.largeFont = nullptr;
}

void ShutDown(Program& program, Resources& resources) {
  StopControllerWork(program);
  program.DestroyScreens();
  program.services.discardImage();
  program.services.freeComboDatabase();
  FreeInterfaceResources(resources, program.shell);
  // No thread may post a device notice into the engine once it is being shut down.
  resources.deviceChanges.reset();
  program.deviceChanges.SetWake(nullptr);
  program.controllerJobs.SetWake(nullptr);
}

}  // namespace

std::string FormatWindowTitle(const char* version) {
  char title[kTitleBufferSize];
  std::snprintf(title, sizeof title, "Torq Customizer v%s", version);
  return title;
}

int RunProgram(const ProgramPlatform& platform) {
  std::unique_ptr<Engine> engine = platform.createEngine ? platform.createEngine(kEngineVersion) : nullptr;
  if (!engine) return 0;
  Dialogs* dialogs = platform.dialogs;
  if (dialogs != nullptr) dialogs->SetLogSink(&engine->Log());
  {
    Program program(engine.get(), dialogs, platform.transport);
    program.shell.supportPageUrl = build::kDefaultSupportUrl;
    program.journal.SetFolder(platform.stateFolder);
    if (platform.onProgramBuilt) platform.onProgramBuilt(program);

    ConfigureWindow(*engine, program);
    // A borderless window; without one nothing else is set up.
    if (engine->System_Initiate(false)) {
      Resources resources;
      StartUp(*engine, program, resources, platform);
      engine->System_Start();
      if (platform.onLoopEnded) platform.onLoopEnded(*engine);
      ShutDown(program, resources);
    }
    engine->System_Shutdown();
    // The callbacks hold the program, which ends here.
    engine->System_SetState(HGE_FRAMEFUNC, FrameFunc{});
    engine->System_SetState(HGE_RENDERFUNC, FrameFunc{});
    if (platform.onProgramEnding) platform.onProgramEnding(program);
  }
  engine->Release();
  if (dialogs != nullptr) dialogs->SetLogSink(nullptr);
  return 0;
}

void EndProcess(int code, bool fetchStillRunning) {
  if (fetchStillRunning) {
    std::fflush(nullptr);
    std::_Exit(code);
  }
  std::exit(code);
}

}  // namespace torq
