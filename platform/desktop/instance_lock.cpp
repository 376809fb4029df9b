/*
 * Takes a non-blocking exclusive flock() and keeps the descriptor in a move-only object, so the
 * lock lasts while that object owns it. Both ways of acquiring tell a lock held elsewhere from
 * other failures, and keep an error code only for the latter. The holder writes its note through
 * the locked descriptor; readers open the file separately and take no lock.
 */
#include "platform/desktop/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace torq {

InstanceLock InstanceLock::TryAcquire(const std::string& lockFile) {
  // O_NOFOLLOW: the file is ours to create, never something a link points at.
  const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return InstanceLock(InstanceLockState::Unavailable, kNoFile, errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close() may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return InstanceLock(InstanceLockState::HeldByAnother, kNoFile, 0);
    return InstanceLock(InstanceLockState::Unavailable, kNoFile, error);
  }
  return InstanceLock(InstanceLockState::Acquired, fd, 0);
}

InstanceLock InstanceLock::TryAcquireExisting(const std::string& path) {
  // A read-only descriptor is enough for flock(), but WriteNote then fails on it, as ftruncate()
  // needs write access.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return InstanceLock(InstanceLockState::Unavailable, kNoFile, errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return InstanceLock(InstanceLockState::HeldByAnother, kNoFile, 0);
    return InstanceLock(InstanceLockState::Unavailable, kNoFile, error);
  }
  return InstanceLock(InstanceLockState::Acquired, fd, 0);
}

// The source keeps its state() but loses the descriptor, so its destructor closes nothing and its
// WriteNote returns false.
InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : state_(other.state_), file_(std::exchange(other.file_, kNoFile)), error_(other.error_) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  // Without this test a self-move would close the descriptor and drop the lock it is meant to
  // keep.
  if (this != &other) {
    if (file_ != kNoFile) ::close(static_cast<int>(file_));
    state_ = other.state_;
    file_ = std::exchange(other.file_, kNoFile);
    error_ = other.error_;
  }
  return *this;
}

// Closing the descriptor releases the lock. The file itself stays: removing it here would
// let a third copy lock a new file while a second still waits on the old one.
InstanceLock::~InstanceLock() {
  if (file_ != kNoFile) ::close(static_cast<int>(file_));
}

bool InstanceLock::WriteNote(const std::string& note) const {
  if (file_ == kNoFile) return false;
  const int fd = static_cast<int>(file_);
  // Truncating first leaves no tail of a longer old note, though a reader may find the file empty
  // in between. A short write returns false with part of the note in place.
  return ::ftruncate(fd, 0) == 0 && ::pwrite(fd, note.data(), note.size(), 0) == static_cast<ssize_t>(note.size());
}

std::string LockErrorText(int error) { return std::strerror(error); }

std::string ReadLockNote(const std::string& lockFile) {
  std::string text;
  const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return text;
  char buffer[256];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // End of file and a read error both stop here, returning what was read so far.
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > 4096) break;
  }
  ::close(fd);
  return text;
}

long CurrentProcessId() { return static_cast<long>(::getpid()); }

std::string CurrentProgramName() { return program_invocation_short_name; }

std::optional<std::string> RuntimeLockFile(const char* runtimeDir, const std::string& programName) {
  // An empty string fails the '/' test too. "/run/user/1000" with "tool" gives
  // "/run/user/1000/tool.lock".
  if (runtimeDir == nullptr || runtimeDir[0] != '/') return std::nullopt;
  return std::string(runtimeDir) + "/" + programName + ".lock";
}

}  // namespace torq
