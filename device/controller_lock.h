// One program at a time per controller: an advisory flock() on the controller's own device
// node (for torqctl's virtual controller, on its flash file), held for as long as the
// program talks to the controller. Every program of every user that can open the controller
// sees that lock, with or without a runtime folder: the window, torqctl and `sudo torqctl`
// never interleave their reports on one controller.
//
// Beside the lock, where a runtime folder ($XDG_RUNTIME_DIR) can be written, the holder keeps
// a note of its pid and program name, so that the program refused can say who holds the
// controller. The note is locked by its holder too: a note left behind by a program that has
// ended is told from a live one, and a program whose note could not be written (another
// user's, none at all) is "another program".
//
// flock() locks belong to the open file, so the lock goes away with the process however it
// ends.
#pragma once

#include <optional>
#include <string>

#include "platform/desktop/instance_lock.h"
#include "platform/files/own_folder.h"

namespace torq {

// Whether a device path names a controller the lock applies to: only paths of the file
// system (the system's device nodes, a virtual controller's flash file). The in-process
// virtual bus's paths are private to one program and are not locked.
[[nodiscard]] bool IsLockableDevicePath(const std::string& path);

// The folder the holders' notes go into: $XDG_RUNTIME_DIR when set and absolute, else
// nullopt (no note is kept; the lock itself still holds).
[[nodiscard]] std::optional<std::string> ControllerLockFolder();

// The holder's note for a controller's device path inside folder.
[[nodiscard]] std::string ControllerLockFile(const std::string& folder, const std::string& devicePath);

enum class LockOutcome {
  Taken,        // this program holds the controller now
  NotNeeded,    // a path that is not locked (the in-process virtual bus): go ahead unlocked
  HeldByOther,  // another program holds it; holder says who
  Failed,       // the device could not be opened to lock it (error says why)
};

// Who holds a lock, as its holder wrote it (the program name masked for a terminal).
struct LockHolder {
  long pid = 0;
  std::string program;
};

// The note a holder keeps while it holds a controller; written and locked while it lives.
class HolderNote {
 public:
  HolderNote() = default;
  // Writes the note for devicePath when a runtime folder can take it; empty otherwise.
  [[nodiscard]] static HolderNote Write(const std::string& devicePath, const std::string& programName);
  // The live holder's note of devicePath; pid 0 when there is none (or only a stale one).
  [[nodiscard]] static LockHolder Read(const std::string& devicePath);

 private:
  RegularFile file_;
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
  std::optional<InstanceLock> lock_;  // the flock on the controller's device node
  HolderNote note_;
  LockHolder holder_;
  std::string error_;
};

// "torq-customizer (pid 1234)", or "another program" when the holder wrote nothing.
[[nodiscard]] std::string DescribeLockHolder(const LockHolder& holder);

}  // namespace torq
