// The terminal a command-line tool runs in: whether its standard streams are a terminal,
// and reading an answer from standard input a little at a time, so that a caller waiting
// for it can look at an interruption flag in between.
#pragma once

namespace torq {

[[nodiscard]] bool StandardInputIsTerminal();
[[nodiscard]] bool StandardErrorIsTerminal();

enum class InputWait {
  Byte,     // one byte was read
  Nothing,  // nothing arrived within the time
  Ended,    // standard input is closed or failed
};

// Waits at most timeoutMs for a byte of standard input and reads it into byte.
[[nodiscard]] InputWait ReadStandardInputByte(int timeoutMs, char& byte);

}  // namespace torq
