// Reading a whole file that may hold at most a given number of bytes, the same on every
// system: the size decides before anything is set aside, and a file that grows past the
// limit while it is read is still refused. Each backend supplies only its positioned read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/files/own_folder.h"

namespace torq {

// What one positioned read gave: a byte count (0 at the end of the file), or a failure.
struct PositionedRead {
  std::size_t bytes = 0;
  bool failed = false;
};

// readAt(offset, destination, length) reads at most length bytes at offset.
template <typename ReadAt>
[[nodiscard]] FileOutcome ReadBounded(std::int64_t size, std::size_t maxBytes, std::vector<std::uint8_t>& bytes,
                                      ReadAt&& readAt) {
  bytes.clear();
  if (size < 0) return FileOutcome::Failed;
  if (static_cast<std::uint64_t>(size) > maxBytes) return FileOutcome::TooLarge;
  // Room for the file as it is now and one byte more, to notice one that grew past the limit.
  const std::size_t room = std::min(maxBytes, static_cast<std::size_t>(size)) + 1;
  bytes.resize(room);
  std::size_t got = 0;
  while (got < room) {
    const PositionedRead read = readAt(static_cast<std::uint64_t>(got), bytes.data() + got, room - got);
    if (read.failed) {
      bytes.clear();
      return FileOutcome::Failed;
    }
    if (read.bytes == 0) break;
    got += read.bytes;
  }
  if (got > maxBytes) {
    bytes.clear();
    return FileOutcome::TooLarge;
  }
  bytes.resize(got);
  return FileOutcome::Done;
}

}  // namespace torq
