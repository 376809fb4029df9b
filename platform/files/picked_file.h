// Reading a file the player picked in a file dialog. The dialog lets any path through: a
// named pipe would block the program for as long as nobody writes to it, and a device node
// may never end. Only a plain file is read; anything else is refused at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torq {

// At most maxBytes of the file at path (fewer when the file is shorter). nullopt when it
// cannot be opened or read, or is not a regular file once links are followed.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadPickedFile(const std::string& path, std::size_t maxBytes);

// The whole file at path when it holds at most maxSize bytes. A larger file is refused by
// its size before any of it is read or memory is set aside for it (one that grows past
// maxSize while it is read is refused too). nullopt as ReadPickedFile, and for a file that
// is too large.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadWholePickedFile(const std::string& path,
                                                                           std::size_t maxSize);

}  // namespace torq
