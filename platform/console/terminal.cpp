/*
 * Polls standard input before each one-byte read, so that waiting is bounded by the caller's
 * time-out.
 */
#include "platform/console/terminal.h"

#include <poll.h>
#include <unistd.h>

namespace torq {

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }
bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

InputWait ReadStandardInputByte(int timeoutMs, char& byte) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  // A poll cut short by a signal also returns Nothing.
  if (poll(&input, 1, timeoutMs) <= 0) return InputWait::Nothing;
  return read(STDIN_FILENO, &byte, 1) == 1 ? InputWait::Byte : InputWait::Ended;
}

}  // namespace torq
