// Keeps a user from running two copies of the program at once: two copies would fight over
// the one controller and over each other's writes. The lock is an advisory lock on a file in
// the user's runtime folder, so it goes away with the process however the process ends.
// On POSIX systems it is a flock() on the file; on Windows the file is held open with no
// sharing, which no other process can then open.
#pragma once

#include <cstdint>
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
  // Windows only: the named mutex "Local\<name>" of the user's session, the system's way of
  // telling a second copy of a program; it goes away with the process as the file lock does.
  [[nodiscard]] static InstanceLock TryAcquireNamed(const std::string& name);
  // The same lock on something that exists already and is not ours to create: a device
  // node (a link to it, as udev makes, is followed to the node) or a file. Opened for
  // reading only, without waiting and without making it a controlling terminal. Unavailable
  // (ENOENT) when there is nothing at the path. On Windows a file is locked with LockFileEx;
  // a device (a \\?\ path) by the named mutex of its path in the system's global namespace.
  [[nodiscard]] static InstanceLock TryAcquireExisting(const std::string& path);
  // No lock at all (there is no place for the file); `error` as error() reports it.
  [[nodiscard]] static InstanceLock Unavailable(int error) { return {InstanceLockState::Unavailable, kNoFile, error}; }

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  [[nodiscard]] InstanceLockState state() const { return state_; }
  // The system's error code of the failed open or lock when Unavailable (errno, or
  // GetLastError on Windows), else 0; LockErrorText says it in words.
  [[nodiscard]] int error() const { return error_; }

  // Replaces the locked file's content with note (who holds the lock) while Acquired.
  [[nodiscard]] bool WriteNote(const std::string& note) const;

 private:
  // The open lock file: a descriptor, or a HANDLE on Windows; kNoFile when none.
  using NativeFile = std::intptr_t;
  static constexpr NativeFile kNoFile = -1;

  InstanceLock(InstanceLockState state, NativeFile file, int error) : state_(state), file_(file), error_(error) {}

  InstanceLockState state_;
  NativeFile file_;
  int error_;
};

// The text of an InstanceLock error code.
[[nodiscard]] std::string LockErrorText(int error);

// What the holder of the lock file wrote with WriteNote, read without taking the lock (at
// most 4 KiB, never through a link planted in the file's place); empty when unreadable.
[[nodiscard]] std::string ReadLockNote(const std::string& lockFile);

// This process's id, as the system's process lists show it.
[[nodiscard]] long CurrentProcessId();

// The name this program was started by, without folder (or ".exe" on Windows).
[[nodiscard]] std::string CurrentProgramName();

// The lock file for a program: "<name>.lock" in the runtime folder ($XDG_RUNTIME_DIR, passed
// in). nullopt when it is unset or not an absolute path; no shared folder such as /tmp is used
// instead, where another user could create the file first and keep the program from starting.
[[nodiscard]] std::optional<std::string> RuntimeLockFile(const char* runtimeDir, const std::string& programName);

}  // namespace torq
