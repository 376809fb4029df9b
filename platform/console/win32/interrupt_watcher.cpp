#include "platform/console/interrupt_watcher.h"

#include <windows.h>

#include <mutex>

namespace torq {
namespace {

// A console control handler gets no context of its own, so it finds the flag of the newest
// living watcher here (an older one is restored when the newer ends).
std::mutex watchersMutex;
std::atomic<bool>* activeFlag = nullptr;

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  const std::lock_guard lock(watchersMutex);
  if (activeFlag == nullptr) return FALSE;
  *activeFlag = true;
  return TRUE;
}

}  // namespace

struct InterruptWatcher::Source {
  std::atomic<bool>* previous = nullptr;
};

InterruptWatcher::InterruptWatcher() : source_(std::make_unique<Source>()) {
  const std::lock_guard lock(watchersMutex);
  source_->previous = activeFlag;
  activeFlag = &interrupted_;
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

InterruptWatcher::~InterruptWatcher() {
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  const std::lock_guard lock(watchersMutex);
  activeFlag = source_->previous;
}

}  // namespace torq
