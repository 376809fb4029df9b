#include "platform/engine/engine_log.h"

#include "platform/files/utf8_file.h"

namespace torq {

std::string FormatV(const char* format, std::va_list args) {
  if (format == nullptr) {
    return "";
  }
  std::va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0) {
    return "";
  }
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<std::size_t>(length));
  return text;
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
  file_ = OpenUtf8File(path, "w");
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

void EngineLog::Write(std::string_view line) {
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
