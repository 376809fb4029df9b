#include "app/program.h"

#include <utility>

#include "app/controller_fade.h"
#include "app/file_wait.h"
#include "app/journal_steps.h"
#include "app/open_refusal.h"
#include "app/profile_commands.h"
#include "app/setup_undo.h"
#include "combos/combo_selection.h"
#include "controller/controller_workspace.h"

namespace torq {
namespace {

// The write journal around each write (app/journal_steps.h), kept and ended by the write's job.
WriteJournalHooks JournalHooks(Program& program) {
  return WriteJournalHooks{
      [&program](bool fullUpdate) { KeepWriteJournal(program, fullUpdate ? WriteKind::Full : WriteKind::RecordOnly); },
      [&program](bool completed) { EndWriteJournal(program, completed); }};
}

// The live record now holds the controller's (or the defaults).
void RecordLoaded(Program& program, LoadResult loaded) {
  // The block gave back ids only; matched with the database they get the bodies and texts
  // a later rebuild of the block and its images needs.
  if (ResolveActiveCombos(program.combos, program.comboDatabase) == ComboResolveResult::UnknownIds)
    program.reporter.Log("Combo sequences not in the database - combo data kept as it is");
  NoteControllerHolds(program);
  OfferJournalRestore(program, loaded);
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
    jobs.OnFrame([&program, loaded] { RecordLoaded(program, loaded); });
  };
  events.openRefused = [&program, &jobs](const OpenRefusal& refusal) {
    jobs.OnFrame([&program, refusal] { ShowOpenRefusal(program.reporter, refusal); });
  };
  program.connection.SetEvents(std::move(events));
}

}  // namespace

Program::Program(Engine* engine, Dialogs* dialogs, std::shared_ptr<HidTransport> transport)
    : reporter(engine != nullptr ? &engine->Log() : nullptr, dialogs),
      services(DefaultProgramServices(*this)),
      connection(ConnectionTarget{live, combos, shell, reporter},
                 LinkContext{reporter.logSink(), &shell.progressPercent, std::move(transport)}),
      updater(UpdateTarget{live, combos, customImage, customImageHeld, shell, reporter}),
      firmware(shell, reporter),
      controllerService(ControllerServiceParts{connection, live, combos, shell, reporter, updater, firmware}),
      firmwareUpdate(controllerService, controllerJobs, shell, reporter, JournalHooks(*this)),
      controllerJobs(controllerService, shell, reporter, JournalHooks(*this)) {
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

void ProgramCommands::LoadProfile() { LoadProfileCommand(program_); }

void ProgramCommands::SaveProfile() { SaveProfileCommand(program_); }

void ProgramCommands::ResetFeature(int slot) { ResetFeatureCommand(program_, slot); }

void ProgramCommands::ResetToDefaults() { ResetToDefaultsCommand(program_); }

void ProgramCommands::WritePendingChanges() { WritePendingChangesCommand(program_); }

void ProgramCommands::UndoSetupChange() { (void)torq::UndoSetupChange(program_); }

void ProgramCommands::RedoSetupChange() { (void)torq::RedoSetupChange(program_); }

void ProgramCommands::PageClosed() { program_.mainScreen.PageClosed(); }

void ProgramLoopSteps::ControllerHoldsSetup() { NoteControllerHolds(program_); }

void ProgramLoopSteps::AskPendingJournalRestore() { torq::AskPendingJournalRestore(program_); }

bool ProgramLoopSteps::InputWaitsForFiles() { return torq::InputWaitsForFiles(program_); }

StateUpdate ProgramLoopSteps::WaitForFiles() { return torq::WaitForFiles(program_); }

void ProgramLoopSteps::TrackSetupChanges() { torq::TrackSetupChanges(program_); }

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
