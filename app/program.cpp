#include "app/program.h"

#include <utility>

namespace torq {

Program::Program(Engine* engine, Dialogs* dialogs, std::shared_ptr<HidTransport> transport)
    : reporter(engine, dialogs),
      services(DefaultProgramServices(*this)),
      connection(ConnectionTarget{live, combos, shell, reporter},
                 LinkContext{reporter.LinkLog(), &shell.progressPercent, std::move(transport)}),
      updater(UpdateTarget{live, combos, customImage, shell, reporter}),
      firmware(shell, reporter) {
  shell.engine = engine;
  shell.dialogs = dialogs;
}

}  // namespace torq
