#include "platform/files/picked_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace torq {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  [[nodiscard]] int Get() const { return fd_; }

 private:
  int fd_;
};

std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::string& path, std::size_t maxBytes,
                                                         std::optional<std::size_t> refuseAbove) {
  // Non-blocking, so that opening a pipe with no writer returns at once instead of waiting;
  // the type is then checked on what was opened, not on the name, which may have changed.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.Get() < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  if (refuseAbove && static_cast<std::uint64_t>(info.st_size) > *refuseAbove) return std::nullopt;

  // Room for the whole file and one byte more (a file that grew is cut at maxBytes), never
  // more than maxBytes: a size limit does not cost its size in memory.
  const std::size_t room = std::min(maxBytes, static_cast<std::size_t>(info.st_size) + 1);
  std::vector<std::uint8_t> bytes(room);
  std::size_t got = 0;
  while (got < room) {
    const ssize_t n = ::read(file.Get(), bytes.data() + got, room - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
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
