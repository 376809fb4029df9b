/*
 * Takes the place of message boxes by recording each text and answering at once without waiting
 * for anyone, and flattens a text to one line for printing.
 */
#include "tools/torqctl/captured_messages.h"

#include <algorithm>

namespace torq::torqctl {

bool CapturedMessages::Shown(const std::string& text) const {
  return std::find(texts_.begin(), texts_.end(), text) != texts_.end();
}

MessageAnswer CapturedMessages::ShowMessage(const std::string& /*caption*/, const std::string& text,
                                            MessageIcon /*icon*/, MessageButtons buttons) {
  texts_.push_back(text);
  // Ok is given only when it is the sole choice; any other set of buttons gets No.
  return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
}

std::optional<std::string> CapturedMessages::ShowFileDialog(FileDialogKind /*kind*/, const std::string& /*filter*/,
                                                            const std::string& /*defaultExtension*/) {
  return std::nullopt;
}

int CapturedMessages::LaunchUrl(const std::string& /*url*/) { return kOpenUrlAccessDenied; }

std::string OneLine(const std::string& text) {
  std::string line;
  std::string pending;  // whitespace and line breaks seen since the last word
  for (const char c : text) {
    if (c == '\n' || c == ' ' || c == '\t' || c == '\r') {
      pending += c;
      continue;
    }
    // The gap is written only when a word follows, so whitespace at either end vanishes: "A\n\nB "
    // gives "A: B".
    if (!pending.empty() && !line.empty()) line += pending.find('\n') != std::string::npos ? ": " : " ";
    pending.clear();
    line += c;
  }
  return line;
}

}  // namespace torq::torqctl
