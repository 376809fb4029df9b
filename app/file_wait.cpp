#include "app/file_wait.h"

#include "app/program.h"

namespace torq {

bool InputWaitsForFiles(const Program& program) {
  if (!program.fileJobs.Busy()) return false;
  const AppState state = program.shell.appState;
  return state == STATE_WAITING || state == STATE_WORKING || state == STATE_EDITING_APP;
}

StateUpdate WaitForFiles(Program& program) {
  if (program.shell.mouse.buttons != 0) program.machine.swallowUntilRelease = true;
  return kUpdatePointerTaken;
}

}  // namespace torq
