#include "device/controller_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace torq {
namespace {

constexpr std::size_t kReadableNameLength = 80;

// FNV-1a: the file name must tell apart paths that read the same once sanitised.
std::uint64_t PathHash(const std::string& path) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : path) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

bool PlainFileNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

LockHolder ParseHolder(const std::string& text) {
  LockHolder holder;
  char* end = nullptr;
  const long pid = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || pid <= 0) return holder;
  holder.pid = pid;
  std::string program(end);
  while (!program.empty() && (program.front() == ' ')) program.erase(program.begin());
  while (!program.empty() && (program.back() == '\n' || program.back() == ' ')) program.pop_back();
  holder.program = program;
  return holder;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[256];
  off_t offset = 0;
  for (;;) {
    const ssize_t got = pread(fd, buffer, sizeof buffer, offset);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    offset += got;
    if (text.size() > 4096) break;
  }
  return text;
}

}  // namespace

bool IsLockableDevicePath(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::optional<std::string> ControllerLockFolder() {
  const char* folder = std::getenv("XDG_RUNTIME_DIR");
  if (folder == nullptr || folder[0] != '/') return std::nullopt;
  return std::string(folder);
}

std::string ControllerLockFile(const std::string& folder, const std::string& devicePath) {
  std::string readable;
  for (const char c : devicePath) {
    if (readable.size() == kReadableNameLength) break;
    readable += PlainFileNameCharacter(c) ? c : '_';
  }
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(PathHash(devicePath)));
  return folder + "/torq-controller" + readable + "-" + hash + ".lock";
}

ControllerLock::~ControllerLock() { Release(); }

ControllerLock::ControllerLock(ControllerLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), holder_(std::move(other.holder_)), error_(std::move(other.error_)) {}

ControllerLock& ControllerLock::operator=(ControllerLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    holder_ = std::move(other.holder_);
    error_ = std::move(other.error_);
  }
  return *this;
}

void ControllerLock::Release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

LockOutcome ControllerLock::Acquire(const std::string& devicePath, const std::string& programName) {
  Release();
  holder_ = {};
  error_.clear();
  const std::optional<std::string> folder = ControllerLockFolder();
  if (!folder || !IsLockableDevicePath(devicePath)) return LockOutcome::NotNeeded;

  const std::string file = ControllerLockFile(*folder, devicePath);
  // O_NOFOLLOW: the lock file is ours to write; a link planted in its place is refused.
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error_ = file + ": " + std::strerror(errno);
    return LockOutcome::Failed;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK) {
      holder_ = ParseHolder(ReadAll(fd));
      close(fd);
      return LockOutcome::HeldByOther;
    }
    error_ = file + ": " + std::strerror(error);
    close(fd);
    return LockOutcome::Failed;
  }
  const std::string owner = std::to_string(static_cast<long>(getpid())) + " " + programName + "\n";
  if (ftruncate(fd, 0) != 0 || pwrite(fd, owner.data(), owner.size(), 0) != static_cast<ssize_t>(owner.size())) {
    // The lock itself is held; only the note of who holds it is missing.
  }
  fd_ = fd;
  return LockOutcome::Taken;
}

std::string DescribeLockHolder(const LockHolder& holder) {
  if (holder.pid <= 0) return "another program";
  const std::string program = holder.program.empty() ? "a program" : holder.program;
  return program + " (pid " + std::to_string(holder.pid) + ")";
}

}  // namespace torq
