#include "platform/engine/engine_log.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace torq {
namespace {

constexpr const char* kProgramDirectory = "torq-customizer";

// mkdir -p with mode 0700 for what it creates.
bool MakeDirectories(const std::string& path) {
  if (path.empty()) {
    return false;
  }
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (!prefix.empty() && ::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      return false;
    }
    if (slash == std::string::npos) {
      break;
    }
  }
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return home;
  }
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* result = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
      result->pw_dir != nullptr && result->pw_dir[0] == '/') {
    return result->pw_dir;
  }
  return "";
}

}  // namespace

std::string UserStateDirectory() {
  // The XDG rule: a relative XDG_STATE_HOME is invalid and ignored.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
    return std::string(state) + "/" + kProgramDirectory;
  }
  const std::string home = HomeDirectory();
  if (home.empty()) {
    return "";
  }
  return home + "/.local/state/" + kProgramDirectory;
}

std::string ResolveLogPath(const std::string& name, const std::string& directory) {
  if (name.empty()) {
    return "";
  }
  if (name.front() == '/') {
    return name;
  }
  const std::string folder = directory.empty() ? UserStateDirectory() : directory;
  if (!MakeDirectories(folder)) {
    return "";
  }
  return folder + "/" + name;
}

EngineLog::~EngineLog() { Close(); }

bool EngineLog::Open(const std::string& path, std::string_view firstLine) {
  std::lock_guard lock(mutex_);
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  path_.clear();
  if (path.empty()) {
    return false;
  }
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr) {
    return false;
  }
  path_ = path;
  std::fwrite(firstLine.data(), 1, firstLine.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
  return true;
}

void EngineLog::Close() {
  std::lock_guard lock(mutex_);
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

bool EngineLog::IsOpen() const {
  std::lock_guard lock(mutex_);
  return file_ != nullptr;
}

std::string EngineLog::Path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

void EngineLog::WriteLine(std::string_view line) {
  std::lock_guard lock(mutex_);
  if (file_ != nullptr) {
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
  }
  if (observer_) {
    observer_(line);
  }
}

void EngineLog::SetObserver(Observer observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

}  // namespace torq
