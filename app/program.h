// Everything the running program owns, in one object: built by the entry point once the
// engine exists and destroyed at the end of the run. Its parts are wired to each other here:
// the screens and the workers get the references they use in their constructors. Tests
// build a fresh Program per case instead of resetting shared state.
//
// Members are declared in the order they depend on each other: the workers come last, so
// they are destroyed (and their threads joined) first, before any state they read goes.
#pragma once

#include <atomic>
#include <deque>
#include <memory>

#include "app/context_menu.h"
#include "app/controller_fade.h"
#include "app/controller_job_ends.h"
#include "app/controller_jobs.h"
#include "app/device_change_handler.h"
#include "app/editor_pages.h"
#include "app/file_wait.h"
#include "app/firmware_update_job.h"
#include "app/frame_loop.h"
#include "app/frame_prompts.h"
#include "app/idle_decision.h"
#include "app/journal_steps.h"
#include "app/loop_steps.h"
#include "app/machine_state.h"
#include "app/main_screen.h"
#include "app/profile_commands.h"
#include "app/program_services.h"
#include "app/setup_undo.h"
#include "app/shell_state.h"
#include "app/state_machine.h"
#include "app/state_requests.h"
#include "app/title_bar.h"
#include "app/window_drag.h"
#include "app/window_rest.h"
#include "combos/combo_block.h"
#include "combos/combo_database.h"
#include "combos/combo_images.h"
#include "config/configuration_record.h"
#include "connection/controller_connection.h"
#include "controller/controller_service.h"
#include "controller/firmware_update.h"
#include "controller/update_worker.h"
#include "editors/custom_image_editor.h"
#include "editors/editor_framework.h"
#include "online/settings_document.h"
#include "online/settings_fetch.h"
#include "platform/hid/device_change_queue.h"
#include "platform/jobs/file_worker.h"
#include "profiles/write_journal.h"
#include "status/reporter.h"

namespace torq {

class Dialogs;
class Engine;
class HidTransport;

// What the screens ask of the program beyond their own state: the profile commands and the
// set-up history reach the live record, the combos, the picture, the dialogs and the
// reporter at once, and a closed page hands the pointer back to the main screen, which is
// built after the editor host. Program owns one and hands each screen the part it uses.
class ProgramCommands final : public SlotMenuCommands, public MainScreenCommands, public EditorHostEvents {
 public:
  // All three outlive the commands; the main screen need not be built yet.
  ProgramCommands(ProfileCommands& profiles, SetupUndo& setupUndo, MainScreen& mainScreen)
      : profiles_(profiles), setupUndo_(setupUndo), mainScreen_(mainScreen) {}

  void LoadProfile() override;
  void SaveProfile() override;
  void ResetFeature(int slot) override;
  void ResetToDefaults() override;
  void WritePendingChanges() override;
  void UndoSetupChange() override;
  void RedoSetupChange() override;
  void PageClosed() override;

 private:
  ProfileCommands& profiles_;
  SetupUndo& setupUndo_;
  MainScreen& mainScreen_;
};

// What the window's loop asks of the program's other parts (app/loop_steps.h): the set-up
// history, the write journal and the file wait, which the loop does not hold itself.
class ProgramLoopSteps final : public ControllerHoldsSink, public FrameSteps {
 public:
  ProgramLoopSteps(SetupUndo& setupUndo, JournalSteps& journalSteps, const WindowRest& windowRest, FileWait& fileWait)
      : setupUndo_(setupUndo), journalSteps_(journalSteps), windowRest_(windowRest), fileWait_(fileWait) {}

  void ControllerHoldsSetup() override;
  void AskPendingJournalRestore() override;
  [[nodiscard]] bool InputWaitsForFiles() override;
  [[nodiscard]] StateUpdate WaitForFiles() override;
  void TrackSetupChanges() override;

 private:
  SetupUndo& setupUndo_;
  JournalSteps& journalSteps_;
  const WindowRest& windowRest_;
  FileWait& fileWait_;
};

struct Program {
  // engine and dialogs are borrowed for the program's whole life (either may be null in
  // tests that need neither); transport is where controllers are found (null: none). The
  // parts are wired to each other here: the connection's events reach the screens.
  Program(Engine* engine, Dialogs* dialogs, std::shared_ptr<HidTransport> transport);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Start-up, once the atlas and fonts are there: the waiting screen with the title bar and
  // the main screen's buttons, no page, no drag, and the program not ending.
  void BuildScreens();
  // Shutdown: the editor page if any, then the main screen's buttons, then the title bar.
  void DestroyScreens();

  // What the program's own services (DefaultProgramServices) work on.
  [[nodiscard]] ProgramServiceParts ServiceParts();

  ShellState shell;
  Reporter reporter;
  LiveConfiguration live;
  ComboState combos;
  // The built-in combo database (loaded at start-up; the active list points into it) and
  // the pictures the combo images are drawn from.
  ComboDatabase comboDatabase;
  ComboImageArtwork comboArtwork;
  CustomImageBuffer customImage{};
  // customImage holds a picture of the player's: confirmed on the Custom Image page in this
  // run, or put back from a write journal. Only then does a write upload it.
  std::atomic<bool> customImageHeld{false};
  // The player's picture and its window, kept across pages; none without an engine.
  std::unique_ptr<CustomImageEditor> customImageEditor;
  SettingsDocumentState settings;
  // Where writes are journalled; the entry point names its folder (none: nothing kept).
  WriteJournal journal;
  // Lets go of a fetch still running when the program ends; its worker holds nothing of it.
  SettingsFetch settingsFetch;
  // What the state machine (below) carries between frames; the screens hold parts of it.
  MachineState machine;
  // Input waits while the file worker has the player's file.
  FileWait fileWait{fileJobs, shell, machine};
  ShellStateRequests stateRequests{shell};
  // The slot menu's profile rows and the main screen's action buttons.
  ProfileCommands profileCommands;
  ProgramCommands commands{profileCommands, setupUndo, mainScreen};
  // The screens, each with the parts of the program it reads and changes.
  TitleBar titleBar{shell, live};
  ContextMenu slotMenu{shell, live, commands};
  EditorHost editorHost{shell,    live,    combos,        comboDatabase, customImageEditor,
                        titleBar, machine, stateRequests, commands};
  MainScreen mainScreen{shell, live, machine, titleBar, slotMenu, editorHost, stateRequests, commands};
  // The connection's arrival and removal fade the screens in and out.
  ControllerFade controllerFade{shell, live, machine.controllerTween, mainScreen, editorHost, stateRequests};
  WindowDrag drag{shell};
  // Undo and redo of the set-up; it lives as long as the program.
  SetupUndo setupUndo{live, combos, customImage};
  // Start-up asks for it, the render function makes it due and the device changes run it.
  FirstControllerSearch firstSearch = FirstControllerSearch::None;
  // Arrivals and removals the HID layer posts from its own threads; each frame takes them
  // first. Every watch posting here ends before the program does.
  DeviceChangeQueue deviceChanges;
  // Changes the frame has taken but not handled yet: those behind a connect wait for its
  // end, and an arrival waits while the controller worker is busy with another job.
  std::deque<DeviceChange> pendingDeviceChanges;
  ProgramServices services;
  // The window's loop: the state machine and the frame and render functions, each with the
  // parts it reads and changes (the workers below among them).
  ProgramLoopSteps loopSteps{setupUndo, journalSteps, windowRest, fileWait};
  WindowRest windowRest{shell, slotMenu, firmware};
  ControllerJobEnds jobEnds{shell, controllerJobs, firmwareUpdate, pendingDeviceChanges, loopSteps};
  StateMachine stateMachine{StateMachineParts{shell, live, machine, titleBar, slotMenu, mainScreen, editorHost,
                                              controllerJobs, firmwareUpdate, jobEnds, firmware, connection,
                                              loopSteps}};
  DeviceChangeHandler deviceChangeHandler{DeviceChangeParts{
      shell, controllerJobs, firmwareUpdate, jobEnds, deviceChanges, pendingDeviceChanges, firstSearch, services}};
  FramePrompts prompts{shell, windowRest};
  IdleDecision idle{
      IdleParts{shell, machine, mainScreen, firstSearch, firmware, settingsFetch, controllerJobs, fileJobs}};
  FrameLoop frameLoop{FrameLoopParts{shell, stateMachine, titleBar, slotMenu, editorHost, mainScreen, controllerJobs,
                                     jobEnds, deviceChangeHandler, firstSearch, fileJobs, idle, drag, prompts, services,
                                     loopSteps}};
  ControllerConnection connection;
  // The journal around each write, for the controller the connection holds.
  JournalSteps journalSteps{journal, JournalledSetup{live, combos, customImage, customImageHeld}, connection, shell,
                            reporter};
  ControllerUpdater updater;
  FirmwareUpdater firmware;
  ControllerService controllerService;
  // The firmware update's job; it runs on controllerJobs, whose worker ends before it goes.
  FirmwareUpdateJob firmwareUpdate;
  // Its worker ends before anything a controller job works on goes.
  ControllerJobs controllerJobs;
  // Reads and writes the player's files (profiles, the custom picture) away from the frames.
  // Last, so it goes first: no result of it reaches a program that is being taken apart.
  FileWorker fileJobs;
};

}  // namespace torq
