/*
 * Serves the link's log, progress and clock calls, and copes with each member being empty. Sleep
 * and NowMs pick their clock by the same test, so pauses and measured times agree.
 */
#include "device/link_context.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <thread>

namespace torq {

void LinkContext::Log(const char* format, ...) const {
  if (log == nullptr) return;
  // A longer line is cut to 511 characters and still null-terminated.
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  log->WriteLine(line);
}

void LinkContext::ShowProgress(int percent) const {
  if (progressPercent != nullptr) progressPercent->store(percent);
}

void LinkContext::Sleep(int ms) const {
  if (transport) {
    transport->SleepMs(ms);
  } else if (ms > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

std::uint64_t LinkContext::NowMs() const {
  if (transport) return transport->NowMs();
  // Steady time has no calendar meaning; use differences between two calls.
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace torq
