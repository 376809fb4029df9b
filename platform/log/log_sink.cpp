/*
 * Formats printf-style arguments into a string of exactly the needed length and hands it to a sink
 * as one line.
 */
#include "platform/log/log_sink.h"

#include <cstdio>

namespace torq {

std::string FormatV(const char* format, std::va_list args) {
  if (format == nullptr) {
    return "";
  }
  std::va_list copy;
  // Measuring uses up an argument list, so it runs on a copy and leaves args for the second pass.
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

void WriteLogLine(LogSink& sink, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string line = FormatV(format, args);
  va_end(args);
  sink.WriteLine(line);
}

}  // namespace torq
