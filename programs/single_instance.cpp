/*
 * Tries to take the lock file and turns the outcome into go on or stop. Only a lock held by
 * another copy gives nullopt; a lock that cannot be had costs a warning, and its object is
 * returned all the same, so callers that test for nullopt carry on.
 */
#include "programs/single_instance.h"

#include <cstring>
#include <string>

#include "app/program_constants.h"
#include "platform/dialogs/dialogs.h"

namespace torq {

std::optional<InstanceLock> ClaimSingleInstance(const char* runtimeDir, Dialogs& dialogs, std::FILE* errors) {
  const std::optional<std::string> lockFile = RuntimeLockFile(runtimeDir, kExecutableName);
  // With no lock file path there is no system error to report, hence the 0; the Unavailable case
  // tests lockFile before it asks strerror.
  InstanceLock lock = lockFile ? InstanceLock::TryAcquire(*lockFile) : InstanceLock::Unavailable(0);
  switch (lock.state()) {
    case InstanceLockState::Acquired: return lock;
    case InstanceLockState::HeldByAnother:
      std::fprintf(errors, "%s: %s\n", kExecutableName, kAlreadyRunningText);
      dialogs.ShowInformation(kAlreadyRunningText);
      return std::nullopt;
    case InstanceLockState::Unavailable:
      if (!lockFile) {
        std::fprintf(errors, "%s: XDG_RUNTIME_DIR is not set; a second copy would not be noticed\n", kExecutableName);
      } else {
        std::fprintf(errors, "%s: cannot lock %s (%s); a second copy would not be noticed\n", kExecutableName,
                     lockFile->c_str(), std::strerror(lock.error()));
      }
      return lock;
  }
  return lock;
}

}  // namespace torq
