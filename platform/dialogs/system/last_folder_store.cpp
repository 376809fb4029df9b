#include "platform/dialogs/system/last_folder_store.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

#include "platform/files/own_folder.h"

namespace torq {

namespace {

// A folder name is a line; anything much longer is not one this program wrote.
constexpr std::size_t kMaxStoredBytes = 8192;

}  // namespace

std::optional<std::string> LastFolderStore::Load() const {
  // Read from its folder without following a link in its place or waiting on a pipe.
  const auto [folderPath, name] = SplitFolderAndName(file_);
  const OwnFolder folder = OwnFolder::Open(folderPath, OwnFolder::SetUp::OpenOnly);
  std::vector<std::uint8_t> bytes;
  if (folder.Read(name, kMaxStoredBytes, bytes) != FileOutcome::Done) return std::nullopt;
  std::string folderName(bytes.begin(), bytes.end());
  folderName = folderName.substr(0, folderName.find('\n'));
  if (folderName.empty() || folderName[0] != '/') return std::nullopt;
  std::error_code error;
  if (!std::filesystem::is_directory(folderName, error)) return std::nullopt;
  return folderName;
}

bool LastFolderStore::Remember(const std::string& chosenFile) const {
  const std::filesystem::path folder = std::filesystem::path(chosenFile).parent_path();
  // A name with a line break could not be read back as one line.
  if (!folder.is_absolute() || folder.string().find('\n') != std::string::npos) return false;
  // The program's own folder: made when missing, never followed through a link, and the
  // file replaced whole (so a crash never leaves half a line) without following one either.
  const auto [folderPath, name] = SplitFolderAndName(file_);
  const OwnFolder own = OwnFolder::Open(folderPath, OwnFolder::SetUp::CreatePrivate);
  const std::string line = folder.string() + '\n';
  return own.Replace(name, std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size())) ==
         FileOutcome::Done;
}

std::optional<std::string> LastFolderFile(const char* xdgConfigHome, const char* home, const std::string& programName) {
  std::string base;
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
    base = xdgConfigHome;
  } else if (home != nullptr && home[0] == '/') {
    base = std::string(home) + "/.config";
  } else {
    return std::nullopt;
  }
  return base + "/" + programName + "/last-folder";
}

}  // namespace torq
