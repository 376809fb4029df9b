#include "platform/engine/engine_log.h"

#include <cstdio>

#include "platform/files/own_folder.h"
#include "platform/log/log_text.h"

namespace torq {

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
