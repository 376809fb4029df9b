// Replacing a file so that it is never seen half written: the new content goes to a fresh
// file in the same directory, is flushed to the disk, and is then renamed over the target.
// A failure anywhere on the way (no permission, a full disk, an I/O error) leaves the old
// file exactly as it was.
//
// What may be replaced is what could be written in place: a path through a link replaces
// the file the link names (the link stays), and an existing file that cannot be opened for
// writing (read-only, not a plain file) is refused and left alone.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace torq {

[[nodiscard]] bool ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace torq
