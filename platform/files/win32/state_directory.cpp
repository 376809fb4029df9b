// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include "platform/files/state_directory.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files/win32/wide_text.h"

namespace torq {
namespace {

constexpr const wchar_t* kProgramDirectory = L"Torq Customizer";

}  // namespace

std::string UserStateDirectory() {
  wchar_t* localAppData = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &localAppData))) {
    CoTaskMemFree(localAppData);
    return "";
  }
  std::wstring folder(localAppData);
  CoTaskMemFree(localAppData);
  return Utf8Text(folder + L"\\" + kProgramDirectory);
}

std::string ResolveLogPath(const std::string& name, const std::string& directory) {
  if (name.empty()) return "";
  const std::filesystem::path named(WideText(name));
  if (named.is_absolute()) return name;
  const std::string folder = directory.empty() ? UserStateDirectory() : directory;
  if (folder.empty()) return "";
  // The folder under the user's profile is private to the user already; it inherits its
  // parent's access rights.
  std::error_code error;
  const std::filesystem::path wideFolder(WideText(folder));
  std::filesystem::create_directories(wideFolder, error);
  if (!std::filesystem::is_directory(wideFolder, error)) return "";
  return folder + "\\" + name;
}

}  // namespace torq
