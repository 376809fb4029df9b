// One copy per user on Windows: a named mutex in the user's session instead of a lock file.
#include "programs/single_instance.h"

#include "app/program_constants.h"
#include "platform/dialogs/dialogs.h"

namespace torq {

std::optional<InstanceLock> ClaimSingleInstance(const char* /*runtimeDir*/, Dialogs& dialogs, std::FILE* errors) {
  InstanceLock lock = InstanceLock::TryAcquireNamed("Torq Customizer");
  switch (lock.state()) {
    case InstanceLockState::Acquired: return lock;
    case InstanceLockState::HeldByAnother:
      std::fprintf(errors, "%s: %s\n", kExecutableName, kAlreadyRunningText);
      dialogs.ShowInformation(kAlreadyRunningText);
      return std::nullopt;
    case InstanceLockState::Unavailable:
      std::fprintf(errors, "%s: cannot create the one-copy lock (%s); a second copy would not be noticed\n",
                   kExecutableName, LockErrorText(lock.error()).c_str());
      return lock;
  }
  return lock;
}

}  // namespace torq
