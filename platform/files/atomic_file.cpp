#include "platform/files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace torq {
namespace {

// Closes the descriptor and removes the temporary file unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string pathTemplate) : path_(std::move(pathTemplate)) {
    std::vector<char> name(path_.begin(), path_.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ >= 0) path_.assign(name.data());
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (fd_ >= 0 || closedButNotKept_) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
  [[nodiscard]] int Descriptor() const { return fd_; }
  [[nodiscard]] const std::string& Path() const { return path_; }

  [[nodiscard]] bool Close() {
    const int fd = fd_;
    fd_ = -1;
    closedButNotKept_ = true;
    return ::close(fd) == 0;
  }
  void Keep() { closedButNotKept_ = false; }

 private:
  std::string path_;
  int fd_ = -1;
  bool closedButNotKept_ = false;
};

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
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

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// How many links are followed before a path counts as a loop, as the system itself does.
constexpr int kMaxLinkHops = 40;

// The file a path names once links are followed. A link whose target does not exist yet
// (a dangling link) names that target, so that saving creates it and the link stays; a
// path with nothing there names itself. Empty for a loop of links.
std::string ResolvedTarget(const std::string& path) {
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    std::string target(resolved);
    std::free(resolved);
    return target;
  }
  std::string current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    const ssize_t length = ::readlink(current.c_str(), buffer.data(), buffer.size());
    if (length < 0 || static_cast<std::size_t>(length) >= buffer.size()) return current;
    const std::string link(buffer.data(), static_cast<std::size_t>(length));
    // A relative target counts from the directory that holds the link.
    current = !link.empty() && link.front() == '/' ? link : DirectoryOf(current).append("/").append(link);
  }
  return {};
}

// An existing file may only be replaced when it could be written in place: a profile the
// player made read-only, or something that is not a plain file, stays as it is.
bool MayReplace(const std::string& target, const struct stat& existing) {
  if (!S_ISREG(existing.st_mode)) return false;
  const int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (probe < 0) return false;
  ::close(probe);
  return true;
}

}  // namespace

bool ReplaceFileContents(const std::string& requestedPath, std::span<const std::uint8_t> bytes) {
  if (requestedPath.empty()) return false;
  // Through a link the file it names is replaced, as writing into the link would; the link
  // itself stays.
  const std::string path = ResolvedTarget(requestedPath);
  if (path.empty()) return false;
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && !MayReplace(path, existing)) return false;

  TemporaryFile temporary(path + ".XXXXXX");
  if (!temporary.IsOpen()) return false;

  // mkstemp creates the file for the owner alone; give it the permissions an ordinary new
  // file would get, or those of the file it replaces.
  mode_t mode = 0666;
  if (exists) {
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = static_cast<mode_t>(mode & ~mask);
  }
  // The replacement keeps the owner and group of the file it replaces, as writing into that
  // file would have; where the system does not allow that, it stays the saver's own.
  if (exists) (void)!::fchown(temporary.Descriptor(), existing.st_uid, existing.st_gid);
  if (::fchmod(temporary.Descriptor(), mode) != 0) return false;

  if (!WriteAll(temporary.Descriptor(), bytes)) return false;
  if (::fsync(temporary.Descriptor()) != 0) return false;
  if (!temporary.Close()) return false;
  if (std::rename(temporary.Path().c_str(), path.c_str()) != 0) return false;
  temporary.Keep();

  // Make the rename itself durable; the new content is already safe, so a failure here
  // does not make the save fail.
  const int directory = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (directory >= 0) {
    (void)::fsync(directory);
    ::close(directory);
  }
  return true;
}

}  // namespace torq
