#include "platform/files/picked_file.h"

#include <windows.h>

#include <algorithm>

#include "platform/files/win32/owned_handle.h"
#include "platform/files/win32/wide_text.h"

namespace torq {
namespace {

// The device namespace (\\.\COM1, \\.\pipe\name) names no file; opening some of its
// members has effects of its own, so such a name is not even opened.
bool NamesDevice(const std::wstring& path) {
  return path.size() >= 4 && (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/') &&
         path[2] == L'.' && (path[3] == L'\\' || path[3] == L'/');
}

std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::string& path, std::size_t maxBytes,
                                                         std::optional<std::size_t> refuseAbove) {
  const std::wstring wide = WideText(path);
  if (wide.empty() || NamesDevice(wide)) return std::nullopt;
  // Links are followed to what they name; the type is then checked on what was opened, not
  // on the name: a link into a device or a reserved name (CON, NUL) opens a character
  // device, a pipe a pipe, and neither is read.
  const OwnedHandle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid() || GetFileType(file.Get()) != FILE_TYPE_DISK) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file.Get(), &info) == 0 || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (refuseAbove && size > *refuseAbove) return std::nullopt;

  // Room for the whole file and one byte more (a file that grew is cut at maxBytes), never
  // more than maxBytes: a size limit does not cost its size in memory.
  const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, size + 1));
  std::vector<std::uint8_t> bytes(room);
  std::size_t got = 0;
  while (got < room) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(room - got, 1u << 30));
    if (ReadFile(file.Get(), bytes.data() + got, chunk, &n, nullptr) == 0) return std::nullopt;
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  if (refuseAbove && bytes.size() > *refuseAbove) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadPickedFile(const std::string& path, std::size_t maxBytes) {
  return ReadRegularFile(path, maxBytes, std::nullopt);
}

std::optional<std::vector<std::uint8_t>> ReadWholePickedFile(const std::string& path, std::size_t maxSize) {
  // One byte more than allowed is read, to notice a file that grew after it was looked at.
  return ReadRegularFile(path, maxSize + 1, maxSize);
}

}  // namespace torq
