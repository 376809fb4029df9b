#include "app/program.h"

#include <utility>

#include "app/controller_fade.h"
#include "app/open_refusal.h"

namespace torq {
namespace {

// The connection's events drive the screens above it.
void InstallConnectionEvents(Program& program) {
  ConnectionEvents events;
  events.arrived = [&program] { BeginControllerFadeIn(program); };
  events.removed = [&program] { BeginControllerFadeOut(program); };
  events.firmwareUpdateNeeded = [&program](std::shared_ptr<HidDevice> device) {
    program.firmware.Start(std::move(device));
    program.shell.appState = STATE_FIRMWARE_UPDATE;
  };
  events.recordLoaded = [&program] { RecomputeSlotAreas(program.mainScreen); };
  events.openRefused = [&program](const OpenRefusal& refusal) { ShowOpenRefusal(program.reporter, refusal); };
  program.connection.SetEvents(std::move(events));
}

}  // namespace

Program::Program(Engine* engine, Dialogs* dialogs, std::shared_ptr<HidTransport> transport)
    : reporter(engine, dialogs),
      services(DefaultProgramServices(*this)),
      connection(ConnectionTarget{live, combos, shell, reporter},
                 LinkContext{reporter.LinkLog(), &shell.progressPercent, std::move(transport)}),
      updater(UpdateTarget{live, combos, customImage, shell, reporter}),
      firmware(shell, reporter) {
  shell.engine = engine;
  shell.dialogs = dialogs;
  InstallConnectionEvents(*this);
}

}  // namespace torq
