// One program at a time per controller: an advisory lock file per controller in the user's
// runtime folder ($XDG_RUNTIME_DIR), held with flock() for as long as the program talks to
// the controller. The window and torqctl both take it, so their reports never interleave
// on one controller. The holder writes its pid and program name into the file so that the
// program refused can say who holds the controller.
//
// flock() locks belong to the open file, so the lock goes away with the process however it
// ends; a stale file left behind locks nothing.
#pragma once

#include <optional>
#include <string>

#include "platform/desktop/instance_lock.h"

namespace torq {

// Whether a device path names a controller the lock applies to: only paths of the file
// system (the system's device nodes, a virtual controller's flash file). The in-process
// virtual bus's paths are private to one program and are not locked.
[[nodiscard]] bool IsLockableDevicePath(const std::string& path);

// The folder the lock files go into: $XDG_RUNTIME_DIR when set and absolute, else
// nullopt (no runtime folder: the lock is not taken).
[[nodiscard]] std::optional<std::string> ControllerLockFolder();

// The lock file for a controller's device path inside folder.
[[nodiscard]] std::string ControllerLockFile(const std::string& folder, const std::string& devicePath);

enum class LockOutcome {
  Taken,        // this program holds the controller now
  NotNeeded,    // no runtime folder or a path that is not locked: go ahead unlocked
  HeldByOther,  // another program holds it; holder says who
  Failed,       // the lock file could not be opened (error says why)
};

// Who holds a lock, as its holder wrote it.
struct LockHolder {
  long pid = 0;
  std::string program;
};

class ControllerLock {
 public:
  ControllerLock() = default;
  ControllerLock(ControllerLock&& other) noexcept = default;
  ControllerLock& operator=(ControllerLock&& other) noexcept = default;
  ControllerLock(const ControllerLock&) = delete;
  ControllerLock& operator=(const ControllerLock&) = delete;

  // Takes the lock of devicePath for programName without waiting.
  [[nodiscard]] LockOutcome Acquire(const std::string& devicePath, const std::string& programName);

  [[nodiscard]] bool Held() const { return lock_.has_value(); }
  // Filled when Acquire answered HeldByOther.
  [[nodiscard]] const LockHolder& Holder() const { return holder_; }
  // Filled when Acquire answered Failed.
  [[nodiscard]] const std::string& Error() const { return error_; }

  void Release();

 private:
  std::optional<InstanceLock> lock_;  // the flock on the controller's lock file
  LockHolder holder_;
  std::string error_;
};

// "torq-customizer (pid 1234)", or "another program" when the holder wrote nothing.
[[nodiscard]] std::string DescribeLockHolder(const LockHolder& holder);

}  // namespace torq
