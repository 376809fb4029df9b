#include "platform/console/interrupt_watcher.h"

// clang-format off
#include <windows.h>
// clang-format on

#include <csignal>
#include <cstring>
#include <mutex>

namespace torq {
namespace {

// A console control handler gets no context of its own, so it finds the newest living
// watcher here (an older one is restored when the newer ends).
struct ActiveWatcher {
  std::atomic<bool>* flag = nullptr;
  std::atomic<int>* signal = nullptr;
  HANDLE ended = nullptr;  // set when the watcher is destroyed: the run ended in time
};
std::mutex watchersMutex;
ActiveWatcher active;

// The process ends at once, without unwinding: other threads may be in the middle of
// anything.
[[noreturn]] void EndNow(const char* why) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  const char head[] = "torqctl: stopped: ";
  WriteFile(error, head, sizeof head - 1, &written, nullptr);
  WriteFile(error, why, static_cast<DWORD>(std::strlen(why)), &written, nullptr);
  WriteFile(error, "\r\n", 2, &written, nullptr);
  ExitProcess(1);
}

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  HANDLE ended = nullptr;
  {
    const std::lock_guard lock(watchersMutex);
    if (active.flag == nullptr) return FALSE;
    if (*active.flag) EndNow("a second interruption");
    *active.signal = event == CTRL_CLOSE_EVENT ? SIGTERM : SIGINT;
    *active.flag = true;
    ended = active.ended;
  }
  // The handler runs on a thread of its own that the system starts for the event: it waits
  // there for the run to end, and ends the process when the run does not end in time.
  if (WaitForSingleObject(ended, InterruptWatcher::kGraceSeconds * 1000) == WAIT_TIMEOUT)
    EndNow("the work in flight did not end in time");
  return TRUE;
}

}  // namespace

const char* InterruptName(int signal) { return signal == SIGTERM ? "SIGTERM" : "Ctrl-C"; }

struct InterruptWatcher::Source {
  ActiveWatcher previous;
  HANDLE ended = nullptr;
};

InterruptWatcher::InterruptWatcher() : source_(std::make_unique<Source>()) {
  // Never closed: a handler thread may still be waiting on it as the watcher goes.
  source_->ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const std::lock_guard lock(watchersMutex);
  source_->previous = active;
  active = ActiveWatcher{&interrupted_, &signal_, source_->ended};
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

InterruptWatcher::~InterruptWatcher() {
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  const std::lock_guard lock(watchersMutex);
  if (source_->ended != nullptr) SetEvent(source_->ended);
  active = source_->previous;
}

}  // namespace torq
