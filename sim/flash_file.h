// A file that holds a virtual controller's whole flash (1 MiB) and follows it as it changes:
// every written chunk and erased page reaches the file the moment the controller takes it,
// so a program killed in the middle of a write (SIGKILL, a power cut) leaves in the file
// exactly the flash the controller was left with, and the next run starts from that.
//
// The file is opened as the program's own files are (platform/files/own_folder.h): never
// through a link in its place, never waiting on a pipe, and only when it is a regular file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/files/own_folder.h"

namespace torq {

class VirtualController;

class FlashFile {
 public:
  // Opens the file at path (made, mode 0600, when missing): Done, NotRegular (a folder, a
  // link, a pipe or a device is there: left as it is) or Failed.
  [[nodiscard]] FileOutcome Open(const std::string& path);
  [[nodiscard]] bool IsOpen() const { return file_ != nullptr; }
  // The file's advisory lock, held while it is open: Done or Busy (another program has it).
  [[nodiscard]] FileOutcome Lock() const;
  // The file's size, -1 when unknown.
  [[nodiscard]] std::int64_t Size() const;
  // The whole file when it is exactly one flash long; TooLarge or Failed otherwise.
  [[nodiscard]] FileOutcome Read(std::vector<std::uint8_t>& flash) const;
  // Makes the file `flash` whole (exactly its length).
  [[nodiscard]] bool WriteWhole(std::span<const std::uint8_t> flash) const;
  // From now on every change of the controller's flash is written into the file at once;
  // the controller's whole flash is written first. Ends when the controller is given
  // another observer (Detach).
  [[nodiscard]] bool Follow(VirtualController& controller) const;
  static void Detach(VirtualController& controller);

 private:
  std::shared_ptr<RegularFile> file_;
};

}  // namespace torq
