// Text that comes from outside the program (a settings document from the network, a file
// name, a device's strings, a library's error message) goes through MaskedForLog before it
// becomes part of a log line: a CR or LF in it would forge a line of its own, and escape
// sequences would reach whatever terminal shows the log.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace torq {

// Every control character (below 0x20, and DEL) becomes '?'; at most maxLength bytes are
// kept. Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
[[nodiscard]] inline std::string MaskedForLog(std::string_view text, std::size_t maxLength = std::string_view::npos) {
  std::string printable(text.substr(0, maxLength));
  for (char& c : printable) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return printable;
}

}  // namespace torq
