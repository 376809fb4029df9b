#include "device/controller_lock.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

}  // namespace

bool IsLockableDevicePath(const std::string& path) { return std::filesystem::path(path).is_absolute(); }

std::optional<std::string> ControllerLockFolder() {
  const char* folder = std::getenv("XDG_RUNTIME_DIR");
  if (folder == nullptr || !std::filesystem::path(folder).is_absolute()) return std::nullopt;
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

void ControllerLock::Release() { lock_.reset(); }

LockOutcome ControllerLock::Acquire(const std::string& devicePath, const std::string& programName) {
  Release();
  holder_ = {};
  error_.clear();
  const std::optional<std::string> folder = ControllerLockFolder();
  if (!folder || !IsLockableDevicePath(devicePath)) return LockOutcome::NotNeeded;

  const std::string file = ControllerLockFile(*folder, devicePath);
  InstanceLock lock = InstanceLock::TryAcquire(file);
  switch (lock.state()) {
    case InstanceLockState::HeldByAnother:
      holder_ = ParseHolder(ReadLockNote(file));
      return LockOutcome::HeldByOther;
    case InstanceLockState::Unavailable:
      error_ = file + ": " + LockErrorText(lock.error());
      return LockOutcome::Failed;
    case InstanceLockState::Acquired:
      break;
  }
  // A failed note leaves the lock held; only the note of who holds it is missing.
  (void)lock.WriteNote(std::to_string(CurrentProcessId()) + " " + programName + "\n");
  lock_ = std::move(lock);
  return LockOutcome::Taken;
}

std::string DescribeLockHolder(const LockHolder& holder) {
  if (holder.pid <= 0) return "another program";
  const std::string program = holder.program.empty() ? "a program" : holder.program;
  return program + " (pid " + std::to_string(holder.pid) + ")";
}

}  // namespace torq
