#include "platform/dialogs/system/last_folder_store.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <system_error>

#include "platform/files/atomic_file.h"

namespace torq {

std::optional<std::string> LastFolderStore::Load() const {
  std::ifstream in(file_);
  std::string folder;
  if (!in || !std::getline(in, folder) || folder.empty() || folder[0] != '/') return std::nullopt;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return std::nullopt;
  return folder;
}

bool LastFolderStore::Remember(const std::string& chosenFile) const {
  const std::filesystem::path folder = std::filesystem::path(chosenFile).parent_path();
  // A name with a line break could not be read back as one line.
  if (!folder.is_absolute() || folder.string().find('\n') != std::string::npos) return false;
  const std::filesystem::path target(file_);
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  if (error) return false;
  // Replaced whole, so a crash never leaves half a line.
  const std::string line = folder.string() + '\n';
  return ReplaceFileContents(file_, std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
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
