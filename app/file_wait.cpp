#include "app/file_wait.h"

#include "app/machine_state.h"
#include "app/shell_state.h"
#include "platform/jobs/file_worker.h"

namespace torq {

bool FileWait::InputWaits() const {
  if (!files_.Busy()) return false;
  const AppState state = shell_.appState;
  return state == STATE_WAITING || state == STATE_WORKING || state == STATE_EDITING_APP;
}

StateUpdate FileWait::Wait() {
  if (shell_.mouse.buttons != 0) machine_.swallowUntilRelease = true;
  return kUpdatePointerTaken;
}

}  // namespace torq
