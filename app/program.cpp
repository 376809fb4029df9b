#include "app/program.h"

#include <utility>

#include "app/controller_fade.h"
#include "app/journal_steps.h"
#include "app/open_refusal.h"
#include "app/setup_undo.h"
#include "combos/combo_selection.h"
#include "controller/controller_workspace.h"

namespace torq {
namespace {

// The connection's events drive the screens above it.
void InstallConnectionEvents(Program& program) {
  ConnectionEvents events;
  events.arrived = [&program] { BeginControllerFadeIn(program); };
  events.removed = [&program] { BeginControllerFadeOut(program); };
  events.firmwareUpdateNeeded = [&program](std::shared_ptr<HidDevice> device) {
    program.firmware.Start(std::move(device));
    RequestState(program.shell, StateRequest::FirmwareWorkerStarted);
  };
  events.recordLoaded = [&program](LoadResult loaded) {
    // The block gave back ids only; matched with the database they get the bodies and texts
    // a later rebuild of the block and its images needs.
    if (ResolveActiveCombos(program.combos, program.comboDatabase) == ComboResolveResult::UnknownIds)
      program.reporter.Log("Combo sequences not in the database - combo data kept as it is");
    NoteControllerHolds(program);
    OfferJournalRestore(program, loaded);
    RecomputeSlotAreas(program.mainScreen);
  };
  events.openRefused = [&program](const OpenRefusal& refusal) { ShowOpenRefusal(program.reporter, refusal); };
  program.connection.SetEvents(std::move(events));
}

// A picture loaded but never confirmed goes with whichever page closes next, together with
// the announcement of a picture in the record; so does one still being decoded (a page
// taken away by a controller's removal).
void InstallPageClosedHook(Program& program) {
  program.editor.pageClosedHook = [&program] {
    CustomImageEditor* picture = program.customImageEditor.get();
    if (picture == nullptr) return;
    picture->DropPendingLoad();
    if (picture->State() == CustomImageState::Loaded) picture->DiscardImage(program.live.record);
  };
}

}  // namespace

Program::Program(Engine* engine, Dialogs* dialogs, std::shared_ptr<HidTransport> transport)
    : reporter(engine != nullptr ? &engine->Log() : nullptr, dialogs),
      services(DefaultProgramServices(*this)),
      connection(ConnectionTarget{live, combos, shell, reporter},
                 LinkContext{reporter.logSink(), &shell.progressPercent, std::move(transport)}),
      updater(UpdateTarget{live, combos, customImage, customImageHeld, shell, reporter}),
      firmware(shell, reporter) {
  // Made once every member is, the file worker it decodes on included.
  if (engine != nullptr) {
    customImageEditor = std::make_unique<CustomImageEditor>(*engine, customImage, fileJobs, &customImageHeld);
  }
  comboArtwork = EmbeddedComboImageArtwork();
  shell.engine = engine;
  shell.dialogs = dialogs;
  InstallConnectionEvents(*this);
  InstallPageClosedHook(*this);
  InstallComboImageRenderer(updater, combos, comboArtwork, shell.ellipsisWidth, reporter);
}

}  // namespace torq
