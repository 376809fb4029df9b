#include "platform/files/atomic_file.h"

#include <windows.h>

#include <string>

#include "platform/files/win32/owned_handle.h"
#include "platform/files/win32/wide_text.h"

namespace torq {
namespace {

// The file a path names once links are followed (a profile saved through a link replaces
// the file the link names, and the link stays); the path itself when nothing is there yet.
// Empty when something is there that may not be replaced: a folder, a device, a file that
// cannot be opened for writing (read-only, or in use without write sharing).
std::wstring ReplaceableTarget(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? path : std::wstring();
  }
  // A read-only file is one the player protected; its write access below is not asked for
  // that reason alone, as an administrator may hold write access to it all the same.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return {};
  const OwnedHandle probe(CreateFileW(path.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!probe.Valid() || GetFileType(probe.Get()) != FILE_TYPE_DISK) return {};
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(probe.Get(), &info) == 0 || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return {};
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
  std::wstring final(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(probe.Get(), final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
    if (length == 0) return {};
    if (length < final.size()) {
      final.resize(length);
      return final;
    }
    final.resize(length);
  }
}

// The new content's file beside the target, created fresh (never an existing file).
OwnedHandle CreateTemporary(const std::wstring& target, std::wstring& temporaryPath) {
  static_assert(sizeof(DWORD) == 4);
  for (unsigned attempt = 0; attempt < 16; ++attempt) {
    wchar_t suffix[40];
    swprintf(suffix, sizeof suffix / sizeof suffix[0], L".%08lx%04x.tmp", GetCurrentProcessId(),
             static_cast<unsigned>((GetTickCount64() + attempt) & 0xFFFF));
    temporaryPath = target + suffix;
    OwnedHandle file(
        CreateFileW(temporaryPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Valid() || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return OwnedHandle();
}

bool WriteAll(HANDLE file, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (WriteFile(file, bytes.data(), chunk, &written, nullptr) == 0 || written == 0) return false;
    bytes = bytes.subspan(written);
  }
  return true;
}

}  // namespace

bool ReplaceFileContents(const std::string& requestedPath, std::span<const std::uint8_t> bytes) {
  if (requestedPath.empty()) return false;
  const std::wstring target = ReplaceableTarget(WideText(requestedPath));
  if (target.empty()) return false;

  std::wstring temporaryPath;
  OwnedHandle temporary = CreateTemporary(target, temporaryPath);
  if (!temporary.Valid()) return false;
  const bool written = WriteAll(temporary.Get(), bytes) && FlushFileBuffers(temporary.Get()) != 0;
  temporary.Reset();
  // The write-through move returns once the new name is on the disk, so the replaced file
  // is either the old one or the whole new one after a power cut.
  if (!written ||
      MoveFileExW(temporaryPath.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    DeleteFileW(temporaryPath.c_str());
    return false;
  }
  return true;
}

}  // namespace torq
