#include "tools/torqctl/confirmation.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>

#include "controller/confirmation_texts.h"
#include "tools/torqctl/info_report.h"
#include "tools/torqctl/one_line.h"

namespace torq::torqctl {

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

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
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 100) <= 0) continue;
    char c = 0;
    if (read(STDIN_FILENO, &c, 1) != 1 || c == '\n') break;
    answer += c;
  }
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes" ? Confirmation::Yes : Confirmation::No;
}

std::string FirmwareQuestion(std::uint16_t reported, std::uint16_t carried) {
  return OneLine(kFirmwareQuestion) + " (" + VersionText(reported) + " -> " + VersionText(carried) + ")";
}

std::string ResetQuestion() { return kResetAllQuestion; }

}  // namespace torq::torqctl
