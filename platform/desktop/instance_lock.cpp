#include "platform/desktop/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace torq {

InstanceLock InstanceLock::TryAcquire(const std::string& lockFile) {
  // O_NOFOLLOW: the file is ours to create, never something a link points at.
  const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return InstanceLock(InstanceLockState::Unavailable, -1, errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return InstanceLock(InstanceLockState::HeldByAnother, -1, 0);
    return InstanceLock(InstanceLockState::Unavailable, -1, error);
  }
  return InstanceLock(InstanceLockState::Acquired, fd, 0);
}

InstanceLock InstanceLock::TryAcquireExisting(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return InstanceLock(InstanceLockState::Unavailable, -1, errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return InstanceLock(InstanceLockState::HeldByAnother, -1, 0);
    return InstanceLock(InstanceLockState::Unavailable, -1, error);
  }
  return InstanceLock(InstanceLockState::Acquired, fd, 0);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : state_(other.state_), fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    state_ = other.state_;
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
  }
  return *this;
}

// Closing the descriptor releases the lock. The file itself stays: removing it here would
// let a third copy lock a new file while a second still waits on the old one.
InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> RuntimeLockFile(const char* runtimeDir, const std::string& programName) {
  if (runtimeDir == nullptr || runtimeDir[0] != '/') return std::nullopt;
  return std::string(runtimeDir) + "/" + programName + ".lock";
}

}  // namespace torq
