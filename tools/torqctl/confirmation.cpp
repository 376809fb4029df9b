#include "tools/torqctl/confirmation.h"

#include <cstdio>

#include "controller/confirmation_texts.h"
#include "platform/console/terminal.h"
#include "tools/torqctl/info_report.h"
#include "tools/torqctl/one_line.h"

namespace torq::torqctl {

Confirmation AskToConfirm(const std::string& question, const std::atomic<bool>& interrupted) {
  if (!StandardInputIsTerminal()) return Confirmation::NoTerminal;
  std::fprintf(stderr, "%s [y/N] ", question.c_str());
  std::fflush(stderr);
  std::string answer;
  for (;;) {
    if (interrupted) {
      std::fprintf(stderr, "\n");
      return Confirmation::Interrupted;
    }
    // Ctrl-C is taken by the watcher thread, so the wait looks at its flag now and then.
    char c = 0;
    const InputWait wait = ReadStandardInputByte(100, c);
    if (wait == InputWait::Nothing) continue;
    if (wait == InputWait::Ended || c == '\n') break;
    // A Windows console ends the line with a carriage return before the newline.
    if (c != '\r') answer += c;
  }
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes" ? Confirmation::Yes : Confirmation::No;
}

std::string FirmwareQuestion(std::uint16_t reported, std::uint16_t carried) {
  return OneLine(kFirmwareQuestion) + " (" + VersionText(reported) + " -> " + VersionText(carried) + ")";
}

std::string ResetQuestion() { return kResetAllQuestion; }

}  // namespace torq::torqctl
