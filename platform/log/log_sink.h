// Where a subsystem's log lines go. The program's log file is one (the engine writes it);
// a test may collect the lines instead. The controller link, the HID backends, the virtual
// bus and the desktop dialogs report through this and know nothing of who writes the file.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/log/printf_format.h"

namespace torq {

class LogSink {
 public:
  // One finished line, without its newline. Called from any thread (the workers log as the
  // window does), so an implementation serialises its own writes; it must not log itself.
  virtual void WriteLine(std::string_view line) = 0;

 protected:
  LogSink() = default;
  ~LogSink() = default;
  LogSink(const LogSink&) = default;
  LogSink& operator=(const LogSink&) = default;
};

// printf-style formatting into a string, of any length.
[[nodiscard]] std::string FormatV(const char* format, std::va_list args);

// One printf-style line into sink, of any length.
void WriteLogLine(LogSink& sink, const char* format, ...) __attribute__((format(TORQ_PRINTF_FORMAT, 2, 3)));

}  // namespace torq
