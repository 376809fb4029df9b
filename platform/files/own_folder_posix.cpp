// The POSIX backend of own_folder.h: a folder is one descriptor opened with O_DIRECTORY |
// O_NOFOLLOW, and every file in it is reached with openat, fstatat, renameat and unlinkat
// on that descriptor, with O_NOFOLLOW and O_NONBLOCK on every open.
#include "platform/files/own_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files/bounded_read.h"

namespace torq {
namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

bool WriteWhole(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// What a failed open of an existing name means: the name is there but is not something we
// open (a link, a folder, a pipe with no reader), missing, or a refusal.
FileOutcome OpenFailure(int error) {
  switch (error) {
    case ELOOP:   // a link in the file's place, with O_NOFOLLOW
    case EISDIR:  // a folder, opened for writing
    case ENXIO:   // a named pipe without a reader, or a device without its driver
    case ENODEV:
    case ETXTBSY: return FileOutcome::NotRegular;
    case ENOENT: return FileOutcome::Missing;
    default: return FileOutcome::Failed;
  }
}

int OpenFlags(FileAccess access) {
  // Never follow a link in the file's own place, never wait for a writer or reader, never
  // make a terminal the controlling one, never leak into a child.
  const int common = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  switch (access) {
    case FileAccess::Read: return O_RDONLY | common;
    case FileAccess::ReadWrite: return O_RDWR | common;
    case FileAccess::CreateOrOpen: return O_RDWR | O_CREAT | common;
    case FileAccess::CreateFresh: return O_WRONLY | O_CREAT | O_APPEND | common;
  }
  return O_RDONLY | common;
}

// Opens `name` relative to the folder descriptor (AT_FDCWD: a path) as a regular file.
FileOutcome OpenAt(int folder, const char* name, FileAccess access, RegularFile& file) {
  file = RegularFile();
  // Looked at first, so that nothing but a regular file (or nothing) is ever opened: an open
  // alone can have effects on a device.
  struct stat before {};
  if (::fstatat(folder, name, &before, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(before.st_mode)) return FileOutcome::NotRegular;
  } else if (errno != ENOENT) {
    return FileOutcome::Failed;
  } else if (access == FileAccess::Read || access == FileAccess::ReadWrite) {
    return FileOutcome::Missing;
  }
  int fd = -1;
  do {
    fd = ::openat(folder, name, OpenFlags(access), 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return OpenFailure(errno);
  RegularFile opened(fd);
  // What was opened is checked, not the name, which may have changed in between.
  struct stat info {};
  if (::fstat(fd, &info) != 0) return FileOutcome::Failed;
  if (!S_ISREG(info.st_mode)) return FileOutcome::NotRegular;
  // Regular files do not block; reads and writes go on as usual.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (access == FileAccess::CreateFresh && ::ftruncate(fd, 0) != 0) return FileOutcome::Failed;
  file = std::move(opened);
  return FileOutcome::Done;
}

// mkdir -p: the missing parts of path, each with mode 0700. The parts above the last may be
// links (a home folder on another disk); the last is checked when it is opened.
bool MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (!prefix.empty() && ::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

// A name for the new content beside the file it replaces, not taken yet.
std::string TemporaryName(std::string_view name, unsigned attempt) {
  static std::atomic<unsigned> counter = 0;
  const auto now = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".%d.%llx.%u.%u", static_cast<int>(::getpid()), now, counter++, attempt);
  return "." + std::string(name) + suffix + ".new";
}

}  // namespace

struct OwnFolder::Handle {
  explicit Handle(int descriptor) : fd(descriptor) {}
  ~Handle() { ::close(fd); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  int fd;
};

const char* DescribeNotRegular(std::uint32_t fileType) {
  switch (fileType & S_IFMT) {
    case S_IFLNK: return "a link";
    case S_IFDIR: return "a folder";
    case S_IFIFO: return "a named pipe";
    case S_IFCHR:
    case S_IFBLK: return "a device";
    case S_IFSOCK: return "a socket";
    default: return "not a regular file";
  }
}

std::pair<std::string, std::string> SplitFolderAndName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  if (slash == 0) return {"/", path.substr(1)};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// ---- RegularFile ----------------------------------------------------------------------------

RegularFile::RegularFile(RegularFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(Fd(handle_));
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

RegularFile::~RegularFile() {
  if (handle_ >= 0) ::close(Fd(handle_));
}

std::int64_t RegularFile::Size() const {
  struct stat info {};
  if (handle_ < 0 || ::fstat(Fd(handle_), &info) != 0) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

FileOutcome RegularFile::ReadAll(std::size_t maxBytes, std::vector<std::uint8_t>& bytes) const {
  return ReadBounded(Size(), maxBytes, bytes, [this](std::uint64_t offset, std::uint8_t* into, std::size_t length) {
    for (;;) {
      const ssize_t n = ::pread(Fd(handle_), into, length, static_cast<off_t>(offset));
      if (n >= 0) return PositionedRead{static_cast<std::size_t>(n), false};
      if (errno != EINTR) return PositionedRead{0, true};
    }
  });
}

bool RegularFile::Write(std::span<const std::uint8_t> bytes) const {
  return handle_ >= 0 && WriteWhole(Fd(handle_), bytes);
}

bool RegularFile::Write(std::string_view text) const {
  return Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool RegularFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) const {
  if (handle_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(Fd(handle_), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
  return true;
}

bool RegularFile::Resize(std::uint64_t size) const {
  return handle_ >= 0 && ::ftruncate(Fd(handle_), static_cast<off_t>(size)) == 0;
}

bool RegularFile::Sync() const { return handle_ >= 0 && ::fsync(Fd(handle_)) == 0; }

FileOutcome RegularFile::TryLock() const {
  if (handle_ < 0) return FileOutcome::Failed;
  if (::flock(Fd(handle_), LOCK_EX | LOCK_NB) == 0) return FileOutcome::Done;
  return errno == EWOULDBLOCK ? FileOutcome::Busy : FileOutcome::Failed;
}

FileOutcome OpenRegularFile(const std::string& path, FileAccess access, RegularFile& file) {
  if (path.empty()) return FileOutcome::Missing;
  return OpenAt(AT_FDCWD, path.c_str(), access, file);
}

// ---- OwnFolder --------------------------------------------------------------------------------

OwnFolder OwnFolder::Open(const std::string& path, SetUp setUp) {
  OwnFolder folder;
  folder.path_ = path;
  if (path.empty()) {
    folder.problem_ = "no folder";
    return folder;
  }
  if (setUp == SetUp::CreatePrivate && !MakeFolders(path)) {
    folder.problem_ = std::string("cannot be made: ") + std::strerror(errno);
    return folder;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
      folder.problem_ = std::string("is ") + DescribeNotRegular(info.st_mode) + ", not a folder: left as it is";
    } else {
      folder.problem_ = std::string("cannot be opened: ") + std::strerror(error);
    }
    return folder;
  }
  auto handle = std::make_shared<const Handle>(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    folder.problem_ = std::string("cannot be looked at: ") + std::strerror(errno);
    return folder;
  }
  if (setUp == SetUp::CreatePrivate && (info.st_mode & 077) != 0) {
    // Only what the player owns is made private; a folder that belongs to someone else
    // (made by another user, or by root through sudo) keeps the mode its owner gave it.
    if (info.st_uid == ::geteuid()) {
      if (::fchmod(fd, 0700) != 0) folder.problem_ = std::string("mode not changed: ") + std::strerror(errno);
    } else {
      folder.problem_ = "belongs to another user: its mode is left as it is";
    }
  }
  folder.handle_ = std::move(handle);
  return folder;
}

FileOutcome OwnFolder::Look(std::string_view name, std::uint32_t* fileType) const {
  if (!handle_ || !PlainName(name)) return FileOutcome::Failed;
  const std::string plain(name);
  struct stat info {};
  if (::fstatat(handle_->fd, plain.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? FileOutcome::Missing : FileOutcome::Failed;
  if (fileType != nullptr) *fileType = static_cast<std::uint32_t>(info.st_mode & S_IFMT);
  return S_ISREG(info.st_mode) ? FileOutcome::Done : FileOutcome::NotRegular;
}

FileOutcome OwnFolder::OpenFile(std::string_view name, FileAccess access, RegularFile& file) const {
  file = RegularFile();
  if (!handle_ || !PlainName(name)) return FileOutcome::Failed;
  const std::string plain(name);
  return OpenAt(handle_->fd, plain.c_str(), access, file);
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

  const int folder = handle_->fd;
  std::string temporary;
  int fd = -1;
  for (unsigned attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = TemporaryName(name, attempt);
    fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return FileOutcome::Failed;
  }
  if (fd < 0) return FileOutcome::Failed;
  const bool written = WriteWhole(fd, bytes) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  const std::string target(name);
  // rename never follows a link in the target's place: should one appear after the look
  // above, it is the link that is replaced, never the file it points at.
  if (!written || !closed || ::renameat(folder, temporary.c_str(), folder, target.c_str()) != 0) {
    (void)::unlinkat(folder, temporary.c_str(), 0);
    return FileOutcome::Failed;
  }
  // The rename made durable; the content is already safe, so this does not decide.
  (void)::fsync(folder);
  return FileOutcome::Done;
}

FileOutcome OwnFolder::Remove(std::string_view name) const {
  const FileOutcome there = Look(name);
  if (there != FileOutcome::Done) return there;
  const std::string plain(name);
  if (::unlinkat(handle_->fd, plain.c_str(), 0) != 0)
    return errno == ENOENT ? FileOutcome::Missing : FileOutcome::Failed;
  return FileOutcome::Done;
}

}  // namespace torq
