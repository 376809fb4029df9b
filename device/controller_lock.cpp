#include "device/controller_lock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <utility>
#include <vector>

#include "platform/log/log_text.h"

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
  // Written by whatever holds the file; it reaches a terminal and a log.
  holder.program = MaskedForLog(program, kReadableNameLength);
  return holder;
}

// The note's folder, opened without following a link in its place; not open without one.
OwnFolder NoteFolder() {
  const std::optional<std::string> folder = ControllerLockFolder();
  if (!folder) return {};
  return OwnFolder::Open(*folder, OwnFolder::SetUp::OpenOnly);
}

std::string NoteName(const std::string& devicePath) {
  return SplitFolderAndName(ControllerLockFile("", devicePath)).second;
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

HolderNote HolderNote::Write(const std::string& devicePath, const std::string& programName) {
  HolderNote note;
  const OwnFolder folder = NoteFolder();
  RegularFile file;
  if (!folder.IsOpen() || folder.OpenFile(NoteName(devicePath), FileAccess::CreateOrOpen, file) != FileOutcome::Done)
    return note;
  // Locked while it is true; a reader that can take the lock sees a note nobody stands by.
  if (file.TryLock() != FileOutcome::Done) return note;
  const std::string owner = std::to_string(CurrentProcessId()) + " " + programName + "\n";
  if (file.Resize(0) && file.WriteAt(0, std::span(reinterpret_cast<const std::uint8_t*>(owner.data()), owner.size())))
    note.file_ = std::move(file);
  return note;
}

LockHolder HolderNote::Read(const std::string& devicePath) {
  const OwnFolder folder = NoteFolder();
  RegularFile file;
  if (!folder.IsOpen() || folder.OpenFile(NoteName(devicePath), FileAccess::Read, file) != FileOutcome::Done) return {};
  // A note whose lock is free was left by a holder that has ended.
  if (file.TryLock() != FileOutcome::Busy) return {};
  std::vector<std::uint8_t> bytes;
  if (file.ReadAll(4096, bytes) != FileOutcome::Done) return {};
  return ParseHolder(std::string(bytes.begin(), bytes.end()));
}

void ControllerLock::Release() {
  note_ = HolderNote();
  lock_.reset();
}

LockOutcome ControllerLock::Acquire(const std::string& devicePath, const std::string& programName) {
  Release();
  holder_ = {};
  error_.clear();
  if (!IsLockableDevicePath(devicePath)) return LockOutcome::NotNeeded;

  // On the device itself: every program and every user that can reach the controller sees
  // this lock, whatever runtime folder (if any) it has.
  InstanceLock lock = InstanceLock::TryAcquireExisting(devicePath);
  switch (lock.state()) {
    case InstanceLockState::HeldByAnother: holder_ = HolderNote::Read(devicePath); return LockOutcome::HeldByOther;
    case InstanceLockState::Unavailable:
      error_ = MaskedForLog(devicePath) + ": " + LockErrorText(lock.error());
      return LockOutcome::Failed;
    case InstanceLockState::Acquired: break;
  }
  lock_ = std::move(lock);
  note_ = HolderNote::Write(devicePath, programName);
  return LockOutcome::Taken;
}

std::string DescribeLockHolder(const LockHolder& holder) {
  if (holder.pid <= 0) return "another program";
  const std::string program = holder.program.empty() ? "a program" : holder.program;
  return program + " (pid " + std::to_string(holder.pid) + ")";
}

}  // namespace torq
