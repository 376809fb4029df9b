// Reading a picture file the player chose. The name comes from a file chooser, but what it
// names may be anything: a folder, a named pipe or device that would block a plain open or
// read for ever, or a file far too big to be a picture. Only a regular file of a plausible
// size is read, and the open itself never waits for a writer.
#include "platform/engine/image/image_codec.h"
#include "platform/files/picked_file.h"

namespace torq::image {

std::optional<std::vector<std::uint8_t>> ReadPictureFile(const char* path) {
  if (path == nullptr || *path == '\0') return std::nullopt;
  // One byte more than the largest picture file tells a file that is too big.
  std::optional<std::vector<std::uint8_t>> bytes =
      ReadPickedFile(path, static_cast<std::size_t>(kMaxPictureFileSize) + 1);
  if (!bytes || bytes->empty() || bytes->size() > static_cast<std::size_t>(kMaxPictureFileSize)) return std::nullopt;
  return bytes;
}

}  // namespace torq::image
