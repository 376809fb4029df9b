/*
 * Joins the text's words by holding white space back until the next word comes, so leading and
 * trailing runs vanish: " a\n\n b " gives "a: b".
 */
#include "tools/torqctl/one_line.h"

namespace torq::torqctl {

std::string OneLine(const std::string& text) {
  std::string line;
  std::string pending;  // the white space since the last word
  for (const char c : text) {
    if (c == '\n' || c == ' ' || c == '\t' || c == '\r') {
      pending += c;
      continue;
    }
    if (!pending.empty() && !line.empty()) line += pending.find('\n') != std::string::npos ? ": " : " ";
    pending.clear();
    line += c;
  }
  return line;
}

}  // namespace torq::torqctl
