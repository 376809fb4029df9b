// The program in a real desktop window, with the desktop's own message boxes and file
// choosers owned by that window. The product and the demo both run it; they differ only in
// which controller transport they install first.
#pragma once

namespace torq {

// Runs the program (RunProgram) in the real window; returns what RunProgram returns.
int RunDesktopProgram();

}  // namespace torq
