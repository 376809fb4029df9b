#include "platform/engine/engine_log.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/files/own_folder.h"
#include "platform/log/log_text.h"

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
  file_ = RegularFile();
  path_.clear();
  if (path.empty()) {
    return false;
  }
  // The log's folder is opened once and the log reached from it without following a link
  // in its place: a link planted there would have a file elsewhere emptied at every start,
  // and a named pipe would hold the start for good.
  const auto [folderPath, name] = SplitFolderAndName(path);
  const OwnFolder folder = OwnFolder::Open(folderPath, OwnFolder::SetUp::OpenOnly);
  RegularFile file;
  const FileOutcome opened =
      folder.IsOpen() ? folder.OpenFile(name, FileAccess::CreateFresh, file) : FileOutcome::Failed;
  if (opened != FileOutcome::Done) {
    if (!folder.IsOpen()) {
      std::fprintf(stderr, "The log's folder %s %s: no log is kept\n", MaskedForLog(folderPath).c_str(),
                   folder.Problem().c_str());
    } else if (opened == FileOutcome::NotRegular) {
      std::uint32_t type = 0;
      (void)folder.Look(name, &type);
      // The log cannot tell of its own absence; the terminal can.
      std::fprintf(stderr, "The log %s is %s: left as it is, no log is kept\n", MaskedForLog(path).c_str(),
                   DescribeNotRegular(type));
    }
    return false;
  }
  file_ = std::move(file);
  path_ = path;
  std::string first(firstLine);
  first += '\n';
  (void)file_.Write(first);
  return true;
}

void EngineLog::Close() {
  std::lock_guard lock(mutex_);
  file_ = RegularFile();
}

bool EngineLog::IsOpen() const {
  std::lock_guard lock(mutex_);
  return file_.IsOpen();
}

std::string EngineLog::Path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

void EngineLog::WriteLine(std::string_view line) {
  std::lock_guard lock(mutex_);
  if (file_.IsOpen()) {
    // One write a line, so that a line is never torn, and nothing is left in a buffer for a
    // crash to lose.
    std::string whole(line);
    whole += '\n';
    (void)file_.Write(whole);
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
