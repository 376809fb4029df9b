#include "platform/console/terminal.h"

#include <windows.h>

namespace torq {
namespace {

bool IsConsole(DWORD stream) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(stream), &mode) != 0;
}

}  // namespace

bool StandardInputIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }
bool StandardErrorIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }

InputWait ReadStandardInputByte(int timeoutMs, char& byte) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return InputWait::Ended;
  // The console's input handle is signalled by any input event, a key press long before
  // its line is complete; the read then waits for the line, as a terminal in line mode does.
  if (WaitForSingleObject(input, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) return InputWait::Nothing;
  DWORD got = 0;
  if (ReadFile(input, &byte, 1, &got, nullptr) == 0 || got != 1) return InputWait::Ended;
  return InputWait::Byte;
}

}  // namespace torq
