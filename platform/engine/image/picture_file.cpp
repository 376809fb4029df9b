// Reading a picture file the player chose. The name comes from a file chooser, but what it
// names may be anything: a folder, a named pipe or device that would block a plain open or
// read for ever, or a file far too big to be a picture. Only a regular file of a plausible
// size is read, and the open itself never waits for a writer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/engine/image/image_codec.h"

namespace torq::image {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadPictureFile(const char* path) {
  if (path == nullptr || *path == '\0') return std::nullopt;
  // O_NONBLOCK: opening a named pipe for reading would otherwise wait for a writer.
  const FileDescriptor file(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  if (status.st_size <= 0 || status.st_size > kMaxPictureFileSize) return std::nullopt;

  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;  // an error, or the file shrank while we read it
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

}  // namespace torq::image
