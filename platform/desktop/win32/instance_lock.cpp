#include "platform/desktop/instance_lock.h"

#include <windows.h>

#include <cwctype>
#include <filesystem>
#include <utility>

#include "platform/files/win32/owned_handle.h"
#include "platform/files/win32/wide_text.h"

namespace torq {
namespace {

HANDLE AsHandle(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

InstanceLock InstanceLock::TryAcquire(const std::string& lockFile) {
  // Held open for writing while sharing reading only: no other process can open it for
  // writing, and the system closes it however this process ends. Readers may look at the
  // note. A link planted in the file's place is opened as itself and refused.
  OwnedHandle file(CreateFileW(WideText(lockFile).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.Valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION) return InstanceLock(InstanceLockState::HeldByAnother, kNoFile, 0);
    return InstanceLock(InstanceLockState::Unavailable, kNoFile, static_cast<int>(error));
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file.Get(), &info) == 0 ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    return InstanceLock(InstanceLockState::Unavailable, kNoFile, ERROR_CANT_ACCESS_FILE);
  }
  return InstanceLock(InstanceLockState::Acquired, reinterpret_cast<std::intptr_t>(file.Release()), 0);
}

InstanceLock InstanceLock::TryAcquireNamed(const std::string& name) {
  // Created owned by nobody: its existence is the lock. A second copy opens the same
  // object and learns from ERROR_ALREADY_EXISTS that the first still runs.
  OwnedHandle mutex(CreateMutexW(nullptr, FALSE, WideText("Local\\" + name).c_str()));
  if (!mutex.Valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) return InstanceLock(InstanceLockState::HeldByAnother, kNoFile, 0);
    return InstanceLock(InstanceLockState::Unavailable, kNoFile, static_cast<int>(error));
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) return InstanceLock(InstanceLockState::HeldByAnother, kNoFile, 0);
  return InstanceLock(InstanceLockState::Acquired, reinterpret_cast<std::intptr_t>(mutex.Release()), 0);
}

InstanceLock InstanceLock::TryAcquireExisting(const std::string& path) {
  const std::wstring wide = WideText(path);
  if (wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\")) {
    // A device interface: the HID backend opens it without sharing, so a handle held here
    // would keep this very program out. The lock is the named mutex of the path in the
    // global namespace, which every session and user sees; the path's case varies between
    // listings and notifications, and a name may not hold a backslash.
    std::wstring name = L"Global\\torq-controller-";
    for (const wchar_t c : wide) name += c == L'\\' ? L'#' : static_cast<wchar_t>(std::towlower(c));
    OwnedHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
    if (!mutex.Valid()) {
      const DWORD error = GetLastError();
      // Another user's object that this one may not open is held all the same.
      if (error == ERROR_ACCESS_DENIED) return InstanceLock(InstanceLockState::HeldByAnother, kNoFile, 0);
      return InstanceLock(InstanceLockState::Unavailable, kNoFile, static_cast<int>(error));
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) return InstanceLock(InstanceLockState::HeldByAnother, kNoFile, 0);
    return InstanceLock(InstanceLockState::Acquired, reinterpret_cast<std::intptr_t>(mutex.Release()), 0);
  }
  // A file (a virtual controller's flash): opened sharing everything, so that its own
  // writers go on, and locked on a byte far past its end, which no read or write touches
  // (Windows' byte-range locks bind every other handle).
  OwnedHandle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return InstanceLock(InstanceLockState::Unavailable, kNoFile, static_cast<int>(GetLastError()));
  OVERLAPPED pastEnd{};
  pastEnd.OffsetHigh = 0x7FFFFFFF;
  if (LockFileEx(file.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &pastEnd) == 0) {
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION) return InstanceLock(InstanceLockState::HeldByAnother, kNoFile, 0);
    return InstanceLock(InstanceLockState::Unavailable, kNoFile, static_cast<int>(error));
  }
  return InstanceLock(InstanceLockState::Acquired, reinterpret_cast<std::intptr_t>(file.Release()), 0);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : state_(other.state_), file_(std::exchange(other.file_, kNoFile)), error_(other.error_) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (file_ != kNoFile) CloseHandle(AsHandle(file_));
    state_ = other.state_;
    file_ = std::exchange(other.file_, kNoFile);
    error_ = other.error_;
  }
  return *this;
}

// Closing the handle releases the lock; the file stays, as on the other systems.
InstanceLock::~InstanceLock() {
  if (file_ != kNoFile) CloseHandle(AsHandle(file_));
}

bool InstanceLock::WriteNote(const std::string& note) const {
  if (file_ == kNoFile) return false;
  const HANDLE file = AsHandle(file_);
  LARGE_INTEGER start{};
  DWORD written = 0;
  return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != 0 && SetEndOfFile(file) != 0 &&
         WriteFile(file, note.data(), static_cast<DWORD>(note.size()), &written, nullptr) != 0 &&
         written == note.size();
}

std::string LockErrorText(int error) { return SystemErrorText(static_cast<unsigned long>(error)); }

std::string ReadLockNote(const std::string& lockFile) {
  std::string text;
  const OwnedHandle file(CreateFileW(WideText(lockFile).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                     nullptr));
  if (!file.Valid()) return text;
  char buffer[256];
  for (;;) {
    DWORD got = 0;
    if (ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) == 0 || got == 0) break;
    text.append(buffer, got);
    if (text.size() > 4096) break;
  }
  return text;
}

long CurrentProcessId() { return static_cast<long>(GetCurrentProcessId()); }

std::string CurrentProgramName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return Utf8Text(std::filesystem::path(path).stem().wstring());
}

std::optional<std::string> RuntimeLockFile(const char* runtimeDir, const std::string& programName) {
  if (runtimeDir == nullptr || !std::filesystem::path(WideText(runtimeDir)).is_absolute()) return std::nullopt;
  return std::string(runtimeDir) + "\\" + programName + ".lock";
}

}  // namespace torq
