// The Win32 backend of own_folder.h. A folder is one handle held open, without delete
// sharing, from Open on: while it is open the folder cannot be renamed, removed or swapped
// for a link, so its path keeps naming the folder that was checked. Every file in it is
// opened with FILE_FLAG_OPEN_REPARSE_POINT, which opens a link (a symbolic link, a
// junction) in the file's own place as itself, never what it points at, and is looked at
// before it is used: only a file on a disk that is neither a folder nor a link counts.
#include "platform/files/own_folder.h"

// clang-format off
#include <windows.h>
// clang-format on

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files/bounded_read.h"
#include "platform/files/win32/owned_handle.h"
#include "platform/files/win32/wide_text.h"

namespace torq {
namespace {

// What Look reports in fileType for NotRegular (DescribeNotRegular turns it into words).
constexpr std::uint32_t kTypeLink = 1;
constexpr std::uint32_t kTypeFolder = 2;
constexpr std::uint32_t kTypeDevice = 3;
constexpr std::uint32_t kTypeOther = 4;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// A plain name: no folder part, no stream (':'), not "." or "..".
bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::wstring Join(const std::string& folder, std::string_view name) {
  std::wstring path = WideText(folder);
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
  return path + WideText(name);
}

bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// What an open handle is: Done for a regular file on a disk, NotRegular otherwise.
FileOutcome Classify(HANDLE handle, std::uint32_t* fileType) {
  std::uint32_t type = kTypeOther;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    type = kTypeDevice;
  } else {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(handle, &info) == 0) return FileOutcome::Failed;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      type = kTypeLink;
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      type = kTypeFolder;
    } else {
      return FileOutcome::Done;
    }
  }
  if (fileType != nullptr) *fileType = type;
  return FileOutcome::NotRegular;
}

// What is at path, without following a link there and without reading it.
FileOutcome LookAt(const std::wstring& path, std::uint32_t* fileType) {
  const OwnedHandle probe(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!probe.Valid()) return IsMissing(GetLastError()) ? FileOutcome::Missing : FileOutcome::Failed;
  return Classify(probe.Get(), fileType);
}

// Opens path as a regular file, as OpenRegularFile promises.
FileOutcome OpenPath(const std::wstring& path, FileAccess access, RegularFile& file) {
  file = RegularFile();
  // Looked at first, so that nothing but a regular file (or nothing) is ever opened for
  // reading or writing: an open alone can have effects on a device.
  const FileOutcome before = LookAt(path, nullptr);
  if (before == FileOutcome::NotRegular || before == FileOutcome::Failed) return before;
  if (before == FileOutcome::Missing && (access == FileAccess::Read || access == FileAccess::ReadWrite))
    return FileOutcome::Missing;
  DWORD desired = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  switch (access) {
    case FileAccess::Read: break;
    case FileAccess::ReadWrite: desired = GENERIC_READ | GENERIC_WRITE; break;
    case FileAccess::CreateOrOpen:
      desired = GENERIC_READ | GENERIC_WRITE;
      disposition = OPEN_ALWAYS;
      break;
    case FileAccess::CreateFresh:
      desired = GENERIC_WRITE;
      disposition = OPEN_ALWAYS;
      break;
  }
  OwnedHandle opened(CreateFileW(path.c_str(), desired, kShareAll, nullptr, disposition,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!opened.Valid()) {
    const DWORD error = GetLastError();
    if (IsMissing(error)) return FileOutcome::Missing;
    // A folder that appeared in between is refused with access denied.
    return LookAt(path, nullptr) == FileOutcome::NotRegular ? FileOutcome::NotRegular : FileOutcome::Failed;
  }
  // What was opened is checked, not the name, which may have changed in between.
  const FileOutcome what = Classify(opened.Get(), nullptr);
  if (what != FileOutcome::Done) return what;
  if (access == FileAccess::CreateFresh && SetEndOfFile(opened.Get()) == 0) return FileOutcome::Failed;
  file = RegularFile(reinterpret_cast<std::intptr_t>(opened.Release()));
  return FileOutcome::Done;
}

bool WriteWhole(HANDLE handle, std::span<const std::uint8_t> bytes, std::uint64_t* offset) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    OVERLAPPED at{};
    if (offset != nullptr) {
      at.Offset = static_cast<DWORD>(*offset & 0xFFFFFFFFu);
      at.OffsetHigh = static_cast<DWORD>(*offset >> 32);
    }
    if (WriteFile(handle, bytes.data(), chunk, &written, offset != nullptr ? &at : nullptr) == 0 || written == 0)
      return false;
    bytes = bytes.subspan(written);
    if (offset != nullptr) *offset += written;
  }
  return true;
}

// A name for the new content beside the file it replaces, not taken yet.
std::wstring TemporaryName(const std::string& folder, std::string_view name, unsigned attempt) {
  wchar_t suffix[64];
  swprintf(suffix, sizeof suffix / sizeof suffix[0], L".%lu.%llx.%u.new", GetCurrentProcessId(),
           static_cast<unsigned long long>(GetTickCount64()), attempt);
  return Join(folder, "." + std::string(name)) + suffix;
}

}  // namespace

struct OwnFolder::Handle {
  explicit Handle(HANDLE folder) : handle(folder) {}
  OwnedHandle handle;
};

const char* DescribeNotRegular(std::uint32_t fileType) {
  switch (fileType) {
    case kTypeLink: return "a link";
    case kTypeFolder: return "a folder";
    case kTypeDevice: return "a device";
    default: return "not a regular file";
  }
}

std::pair<std::string, std::string> SplitFolderAndName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return {".", path};
  std::string folder = path.substr(0, slash);
  // The root of a drive ("C:\") or of the current one ("\") keeps its separator.
  if (folder.empty() || (folder.size() == 2 && folder[1] == ':')) folder += path[slash];
  return {folder, path.substr(slash + 1)};
}

// ---- RegularFile ----------------------------------------------------------------------------

RegularFile::RegularFile(RegularFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) CloseHandle(AsHandle(handle_));
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

RegularFile::~RegularFile() {
  if (handle_ >= 0) CloseHandle(AsHandle(handle_));
}

std::int64_t RegularFile::Size() const {
  LARGE_INTEGER size{};
  if (handle_ < 0 || GetFileSizeEx(AsHandle(handle_), &size) == 0) return -1;
  return static_cast<std::int64_t>(size.QuadPart);
}

FileOutcome RegularFile::ReadAll(std::size_t maxBytes, std::vector<std::uint8_t>& bytes) const {
  return ReadBounded(Size(), maxBytes, bytes, [this](std::uint64_t offset, std::uint8_t* into, std::size_t length) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(length, 1u << 30));
    if (ReadFile(AsHandle(handle_), into, chunk, &n, &at) == 0) {
      // Reading at the end of the file is the end, not a failure.
      return PositionedRead{0, GetLastError() != ERROR_HANDLE_EOF};
    }
    return PositionedRead{n, false};
  });
}

bool RegularFile::Write(std::span<const std::uint8_t> bytes) const {
  return handle_ >= 0 && WriteWhole(AsHandle(handle_), bytes, nullptr);
}

bool RegularFile::Write(std::string_view text) const {
  return Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool RegularFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) const {
  return handle_ >= 0 && WriteWhole(AsHandle(handle_), bytes, &offset);
}

bool RegularFile::Resize(std::uint64_t size) const {
  if (handle_ < 0) return false;
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  return SetFileInformationByHandle(AsHandle(handle_), FileEndOfFileInfo, &end, sizeof end) != 0;
}

bool RegularFile::Sync() const { return handle_ >= 0 && FlushFileBuffers(AsHandle(handle_)) != 0; }

FileOutcome RegularFile::TryLock() const {
  if (handle_ < 0) return FileOutcome::Failed;
  // Windows' byte-range locks bind every other handle's reads and writes: the lock is on a
  // byte far past the end, which none of them touches, so a holder's note stays readable.
  OVERLAPPED pastEnd{};
  pastEnd.OffsetHigh = 0x7FFFFFFF;
  if (LockFileEx(AsHandle(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &pastEnd) != 0)
    return FileOutcome::Done;
  return GetLastError() == ERROR_LOCK_VIOLATION ? FileOutcome::Busy : FileOutcome::Failed;
}

FileOutcome OpenRegularFile(const std::string& path, FileAccess access, RegularFile& file) {
  file = RegularFile();
  if (path.empty()) return FileOutcome::Missing;
  return OpenPath(WideText(path), access, file);
}

// ---- OwnFolder --------------------------------------------------------------------------------

OwnFolder OwnFolder::Open(const std::string& path, SetUp setUp) {
  OwnFolder folder;
  folder.path_ = path;
  if (path.empty()) {
    folder.problem_ = "no folder";
    return folder;
  }
  const std::wstring wide = WideText(path);
  if (setUp == SetUp::CreatePrivate) {
    // A folder under the user's profile is private to the user already: it inherits the
    // access rights of its parent, which name the user alone.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(wide), error);
    if (error) {
      folder.problem_ = "cannot be made: " + SystemErrorText(static_cast<unsigned long>(error.value()));
      return folder;
    }
  }
  // No delete sharing: nobody renames, removes or replaces the folder while it is open.
  OwnedHandle handle(CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle.Valid()) {
    folder.problem_ = "cannot be opened: " + SystemErrorText(GetLastError());
    return folder;
  }
  std::uint32_t type = kTypeOther;
  const FileOutcome what = Classify(handle.Get(), &type);
  if (what == FileOutcome::Failed) {
    folder.problem_ = "cannot be looked at: " + SystemErrorText(GetLastError());
    return folder;
  }
  if (what == FileOutcome::Done || type != kTypeFolder) {
    folder.problem_ = std::string("is ") + (what == FileOutcome::Done ? "a file" : DescribeNotRegular(type)) +
                      ", not a folder: left as it is";
    return folder;
  }
  folder.handle_ = std::make_shared<const Handle>(handle.Release());
  return folder;
}

FileOutcome OwnFolder::Look(std::string_view name, std::uint32_t* fileType) const {
  if (!handle_ || !PlainName(name)) return FileOutcome::Failed;
  return LookAt(Join(path_, name), fileType);
}

FileOutcome OwnFolder::OpenFile(std::string_view name, FileAccess access, RegularFile& file) const {
  file = RegularFile();
  if (!handle_ || !PlainName(name)) return FileOutcome::Failed;
  return OpenPath(Join(path_, name), access, file);
}

FileOutcome OwnFolder::Read(std::string_view name, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) const {
  bytes.clear();
  RegularFile file;
  const FileOutcome opened = OpenFile(name, FileAccess::Read, file);
  if (opened != FileOutcome::Done) return opened;
  return file.ReadAll(maxBytes, bytes);
}

FileOutcome OwnFolder::Replace(std::string_view name, std::span<const std::uint8_t> bytes) const {
  if (!handle_ || !PlainName(name)) return FileOutcome::Failed;
  const FileOutcome there = Look(name);
  if (there == FileOutcome::NotRegular || there == FileOutcome::Failed) return there;

  std::wstring temporary;
  OwnedHandle file;
  for (unsigned attempt = 0; attempt < 16 && !file.Valid(); ++attempt) {
    temporary = TemporaryName(path_, name, attempt);
    file = OwnedHandle(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.Valid() && GetLastError() != ERROR_FILE_EXISTS) return FileOutcome::Failed;
  }
  if (!file.Valid()) return FileOutcome::Failed;
  const bool written = WriteWhole(file.Get(), bytes, nullptr) && FlushFileBuffers(file.Get()) != 0;
  file.Reset();
  // A rename never follows a link in the target's place: should one appear after the look
  // above, it is the link that is replaced. The write-through move returns once the new
  // name is on the disk.
  const std::wstring target = Join(path_, name);
  if (!written ||
      MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    DeleteFileW(temporary.c_str());
    return FileOutcome::Failed;
  }
  return FileOutcome::Done;
}

FileOutcome OwnFolder::Remove(std::string_view name) const {
  const FileOutcome there = Look(name);
  if (there != FileOutcome::Done) return there;
  if (DeleteFileW(Join(path_, name).c_str()) == 0)
    return IsMissing(GetLastError()) ? FileOutcome::Missing : FileOutcome::Failed;
  return FileOutcome::Done;
}

}  // namespace torq
