#include "app/program.h"

#include <utility>

#include "app/controller_fade.h"
#include "app/open_refusal.h"
#include "combos/combo_selection.h"
#include "controller/controller_workspace.h"

namespace torq {
namespace {

// The live record now holds the controller's (or the defaults).
void RecordLoaded(Program& program, const JournalSteps::ConnectCheck& journal) {
  // The block gave back ids only; matched with the database they get the bodies and texts
  // a later rebuild of the block and its images needs.
  if (ResolveActiveCombos(program.combos, program.comboDatabase) == ComboResolveResult::UnknownIds)
    program.reporter.Log("Combo sequences not in the database - combo data kept as it is");
  program.setupUndo.NoteControllerHolds();
  program.journalSteps.TakeConnectCheck(journal);
  program.mainScreen.RecomputeSlotAreas();
}

// The connection's events drive the screens above it.
// A connect on the controller worker raises them there: they run on the frame thread, in
// order (ControllerJobs::OnFrame).
void InstallConnectionEvents(Program& program) {
  ConnectionEvents events;
  ControllerJobs& jobs = program.controllerJobs;
  events.arrived = [&program, &jobs] { jobs.OnFrame([&program] { program.controllerFade.BeginFadeIn(); }); };
  events.removed = [&program, &jobs] { jobs.OnFrame([&program] { program.controllerFade.BeginFadeOut(); }); };
  // During an update the update's own connect finds the controller in its boot program, and
  // the update goes on by itself; any other connect starts the update there.
  events.firmwareUpdateNeeded = [&program, &jobs](const std::shared_ptr<HidDevice>& /*device*/) {
    jobs.OnFrame([&program] {
      if (program.firmwareUpdate.UnderWay()) return;
      if (program.firmwareUpdate.Start(true)) RequestState(program.shell, StateRequest::FirmwareWorkerStarted);
    });
  };
  events.recordLoaded = [&program, &jobs](LoadResult loaded) {
    // The journal folder's files are written and read here, on the connect's thread; the
    // frame logs what was found, in the order it always has.
    JournalSteps::ConnectCheck journal = program.journalSteps.CheckAfterConnect(loaded);
    jobs.OnFrame([&program, journal = std::move(journal)] { RecordLoaded(program, journal); });
  };
  events.openRefused = [&program, &jobs](const OpenRefusal& refusal) {
    jobs.OnFrame([&program, refusal] { ShowOpenRefusal(program.reporter, refusal); });
  };
  program.connection.SetEvents(std::move(events));
}

}  // namespace

Program::Program(Engine* engine, Dialogs* dialogs, std::shared_ptr<HidTransport> transport)
    : reporter(engine != nullptr ? &engine->Log() : nullptr, dialogs),
      profileCommands(ProfileCommandParts{live, combos, reporter, dialogs, fileJobs, stateRequests, services}),
      services(DefaultProgramServices(ServiceParts())),
      connection(ConnectionTarget{live, combos, shell, reporter},
                 LinkContext{reporter.logSink(), &shell.progressPercent, std::move(transport)}),
      updater(UpdateTarget{live, combos, customImage, customImageHeld, shell, reporter}),
      firmware(shell, reporter),
      controllerService(ControllerServiceParts{connection, live, combos, shell, reporter, updater, firmware}),
      firmwareUpdate(controllerService, controllerJobs, shell, reporter, journalSteps.Hooks()),
      controllerJobs(controllerService, shell, reporter, journalSteps.Hooks()) {
  // Made once every member is, the file worker it decodes on included.
  if (engine != nullptr) {
    customImageEditor = std::make_unique<CustomImageEditor>(*engine, customImage, fileJobs, &customImageHeld);
  }
  comboArtwork = EmbeddedComboImageArtwork();
  shell.engine = engine;
  shell.dialogs = dialogs;
  InstallConnectionEvents(*this);
  InstallComboImageRenderer(updater, combos, comboArtwork, shell.ellipsisWidth, reporter);
}

void ProgramCommands::LoadProfile() { profiles_.Load(); }

void ProgramCommands::SaveProfile() { profiles_.Save(); }

void ProgramCommands::ResetFeature(int slot) { profiles_.ResetFeature(slot); }

void ProgramCommands::ResetToDefaults() { profiles_.ResetToDefaults(); }

void ProgramCommands::WritePendingChanges() { profiles_.WritePendingChanges(); }

void ProgramCommands::UndoSetupChange() { (void)setupUndo_.Undo(); }

void ProgramCommands::RedoSetupChange() { (void)setupUndo_.Redo(); }

void ProgramCommands::PageClosed() { mainScreen_.PageClosed(); }

ProgramServiceParts Program::ServiceParts() {
  return ProgramServiceParts{settingsFetch,   settings, shell,      comboDatabase, reporter,      customImageEditor,
                             customImageHeld, live,     connection, deviceChanges, controllerJobs};
}

void ProgramLoopSteps::ControllerHoldsSetup() { setupUndo_.NoteControllerHolds(); }

void ProgramLoopSteps::AskPendingJournalRestore() { journalSteps_.AskPendingRestore(windowRest_.AtRest()); }

bool ProgramLoopSteps::InputWaitsForFiles() { return fileWait_.InputWaits(); }

StateUpdate ProgramLoopSteps::WaitForFiles() { return fileWait_.Wait(); }

void ProgramLoopSteps::TrackSetupChanges() { setupUndo_.TrackChanges(); }

void Program::BuildScreens() {
  shell.quitRequested = false;
  editorHost.DestroyPage();
  titleBar.Build();
  mainScreen.Build();
}

void Program::DestroyScreens() {
  editorHost.DestroyPage();
  mainScreen.Destroy();
  titleBar.Destroy();
}

}  // namespace torq
