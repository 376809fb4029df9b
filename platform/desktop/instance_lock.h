// Keeps a user from running two copies of the program at once: two copies would fight over
// the one controller and over each other's writes. The lock is an advisory lock on a file in
// the user's runtime folder, so it goes away with the process however the process ends.
#pragma once

#include <optional>
#include <string>

namespace torq {

enum class InstanceLockState {
  Acquired,       // this process is the one copy
  HeldByAnother,  // another copy of the program holds the lock
  Unavailable,    // no usable runtime folder, or the lock file cannot be opened
};

class InstanceLock {
 public:
  // Tries once, without waiting, to take the lock on `lockFile`.
  [[nodiscard]] static InstanceLock TryAcquire(const std::string& lockFile);
  // The same lock on something that exists already and is not ours to create: a device
  // node (a link to it, as udev makes, is followed to the node) or a file. Opened for
  // reading only, without waiting and without making it a controlling terminal. Unavailable
  // (ENOENT) when there is nothing at the path.
  [[nodiscard]] static InstanceLock TryAcquireExisting(const std::string& path);
  // No lock at all (there is no place for the file); `error` as error() reports it.
  [[nodiscard]] static InstanceLock Unavailable(int error) { return {InstanceLockState::Unavailable, -1, error}; }

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  [[nodiscard]] InstanceLockState state() const { return state_; }
  // errno of the failed open or lock when Unavailable, else 0.
  [[nodiscard]] int error() const { return error_; }
  // The locked file's descriptor while Acquired (for a note of who holds it), else -1.
  [[nodiscard]] int descriptor() const { return fd_; }

 private:
  InstanceLock(InstanceLockState state, int fd, int error) : state_(state), fd_(fd), error_(error) {}

  InstanceLockState state_;
  int fd_;
  int error_;
};

// The lock file for a program: "<name>.lock" in the runtime folder ($XDG_RUNTIME_DIR, passed
// in). nullopt when it is unset or not an absolute path; no shared folder such as /tmp is used
// instead, where another user could create the file first and keep the program from starting.
[[nodiscard]] std::optional<std::string> RuntimeLockFile(const char* runtimeDir, const std::string& programName);

}  // namespace torq
