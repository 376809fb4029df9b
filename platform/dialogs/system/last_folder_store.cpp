#include "platform/dialogs/system/last_folder_store.h"

#include <filesystem>
#include <fstream>
#include <system_error>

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
  // Written beside the target and renamed over it, so a crash never leaves half a line.
  const std::filesystem::path partial = target.string() + ".new";
  {
    std::ofstream out(partial, std::ios::trunc);
    out << folder.string() << '\n';
    if (!out.flush()) return false;
  }
  std::filesystem::rename(partial, target, error);
  return !error;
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
