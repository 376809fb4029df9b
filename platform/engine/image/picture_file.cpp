// Reading a picture file the player chose. The name comes from a file chooser, but what it
// names may be anything: a folder, a named pipe or device that would block a plain open or
// read for ever, or a file far too big to be a picture. Only a regular file of a plausible
// size is read, and the open itself never waits for a writer.
#include "platform/engine/image/image_codec.h"
#include "platform/files/picked_file.h"

namespace torq::image {

std::optional<std::vector<std::uint8_t>> ReadPictureFile(const char* path) {
  if (path == nullptr || *path == '\0') return std::nullopt;
  // A file that is too big is refused by its size, before any of it is read.
  std::optional<std::vector<std::uint8_t>> bytes =
      ReadWholePickedFile(path, static_cast<std::size_t>(kMaxPictureFileSize));
  if (!bytes || bytes->empty()) return std::nullopt;
  return bytes;
}

}  // namespace torq::image
