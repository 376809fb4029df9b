// The program's own folders and the files it keeps in them: the state folder (the log, the
// write journals, the last set-up read from each controller) and the config folder (the
// file choosers' last folder).
//
// Whatever else can write into those folders (or into the folder above them) could plant a
// link in a file's place and have the program write wherever it points, or a named pipe that
// blocks it for good. So a folder is opened once, without following a link in its own place,
// and every file in it is reached from that open folder, never by its path again:
//
// - a file is created and replaced without following a link in its place; something there
//   that is not a regular file (a link, a folder, a pipe, a device) is left exactly as it is
//   and the call says so (FileOutcome::NotRegular), for the caller to log;
// - a file is read without blocking, only when it is a regular file, and its size is
//   checked before a byte of it is read;
// - the folder is made private (mode 0700) only when it is a real folder owned by the user.
//
// This header is the whole interface; the POSIX backend (openat, renameat, O_NOFOLLOW) is
// own_folder_posix.cpp. A Win32 backend gives the same calls over its own handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torq {

enum class FileOutcome {
  Done,        // read, written, removed, opened
  Missing,     // nothing of that name
  NotRegular,  // a link, a folder, a pipe or a device is there: left as it is
  TooLarge,    // a read: the file is larger than the caller takes
  Busy,        // a lock: another program holds it
  Failed,      // the system refused (no permission, a full disk, an I/O error)
};

// "a link", "a folder", "a named pipe", "a device", "a socket" or "not a regular file", for
// the log lines of NotRegular.
[[nodiscard]] const char* DescribeNotRegular(std::uint32_t fileType);

// One regular file opened by the calls below; closed with the object. Movable, not copyable.
class RegularFile {
 public:
  RegularFile() = default;
  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  [[nodiscard]] bool IsOpen() const { return handle_ >= 0; }
  // The size now; -1 when it cannot be told.
  [[nodiscard]] std::int64_t Size() const;
  // The whole file when it holds at most maxBytes; TooLarge otherwise (nothing read).
  [[nodiscard]] FileOutcome ReadAll(std::size_t maxBytes, std::vector<std::uint8_t>& bytes) const;
  // Appends (a file opened for writing writes at its end).
  [[nodiscard]] bool Write(std::span<const std::uint8_t> bytes) const;
  [[nodiscard]] bool Write(std::string_view text) const;
  // Writes at offset, whatever the file position.
  [[nodiscard]] bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) const;
  [[nodiscard]] bool Resize(std::uint64_t size) const;
  // Flushes what was written to the disk.
  [[nodiscard]] bool Sync() const;
  // An advisory lock on the file, held until it is closed: Done, Busy (another open of the
  // file holds it) or Failed.
  [[nodiscard]] FileOutcome TryLock() const;

  // For the backend: takes ownership of an open system handle (a descriptor on POSIX).
  explicit RegularFile(std::intptr_t handle) : handle_(handle) {}

 private:
  std::intptr_t handle_ = -1;
};

// How a regular file is opened by OpenRegularFile and OwnFolder::Open.
enum class FileAccess {
  Read,          // it must exist
  ReadWrite,     // it must exist
  CreateOrOpen,  // read and write; made (mode 0600) when missing, kept as it is otherwise
  CreateFresh,   // write only; made (mode 0600) when missing, emptied otherwise
};

// A regular file by its path, for files the program keeps outside its own folders (a
// virtual controller's flash): a link in the file's own place is not followed, the open
// never waits (a named pipe is refused, not waited on), and anything but a regular file is
// NotRegular. `file` is open only for Done.
[[nodiscard]] FileOutcome OpenRegularFile(const std::string& path, FileAccess access, RegularFile& file);

class OwnFolder {
 public:
  enum class SetUp {
    OpenOnly,       // the folder must exist
    CreatePrivate,  // made with its missing parents (mode 0700); made private when it is the user's
  };

  OwnFolder() = default;  // not open: every call fails

  // Opens the folder at path once. Not open when it is missing (OpenOnly), cannot be made,
  // or is not a real folder (a link in its place, say): Problem() says why.
  [[nodiscard]] static OwnFolder Open(const std::string& path, SetUp setUp);

  [[nodiscard]] bool IsOpen() const { return handle_ != nullptr; }
  [[nodiscard]] const std::string& Path() const { return path_; }
  // Why the folder is not open, or what was left alone on the way (a folder of another
  // user keeps its mode); empty when there is nothing to say. For the log.
  [[nodiscard]] const std::string& Problem() const { return problem_; }

  // Replaces the file `name` (a plain name, no '/') whole or not at all: the new bytes go to
  // a fresh file beside it (mode 0600), flushed, then renamed over it. NotRegular leaves
  // what is there as it is.
  [[nodiscard]] FileOutcome Replace(std::string_view name, std::span<const std::uint8_t> bytes) const;
  // The file's bytes when it is a regular file of at most maxBytes.
  [[nodiscard]] FileOutcome Read(std::string_view name, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) const;
  // Removes the file; Missing when there was none. NotRegular leaves it as it is.
  [[nodiscard]] FileOutcome Remove(std::string_view name) const;
  // Opens the file in the folder as OpenRegularFile does.
  [[nodiscard]] FileOutcome OpenFile(std::string_view name, FileAccess access, RegularFile& file) const;
  // What kind of file is there, without opening it: Done for a regular file, Missing,
  // NotRegular (`fileType` then says what it is, for DescribeNotRegular) or Failed.
  [[nodiscard]] FileOutcome Look(std::string_view name, std::uint32_t* fileType = nullptr) const;

 private:
  struct Handle;
  std::shared_ptr<const Handle> handle_;
  std::string path_;
  std::string problem_;
};

// The folder part and the name part of a path ("/a/b/c.log" -> "/a/b", "c.log"; "c.log" ->
// ".", "c.log").
[[nodiscard]] std::pair<std::string, std::string> SplitFolderAndName(const std::string& path);

}  // namespace torq
