// The window's part of the program state: the engine and the window, the fonts and the
// atlas every screen draws with, the pointer of the frame and the web addresses, on top of
// the status the main thread shares with the workers (status/program_status.h).
#pragma once

#include <string>

#include "platform/engine/engine.h"
#include "status/program_status.h"

namespace torq {

class hgeFont;
class UIAtlas;
class Dialogs;

struct MouseSample {
  int x = 0;
  int y = 0;
  int buttons = 0;  // bit 0 left, bit 1 right
  int wheel = 0;
};

struct ShellState : ProgramStatus {
  // Owned by the entry point; borrowed by everyone else.
  Engine* engine = nullptr;
  WindowHandle mainWindow = 0;
  Dialogs* dialogs = nullptr;
  hgeFont* smallFont = nullptr;
  hgeFont* largeFont = nullptr;
  UIAtlas* uiAtlas = nullptr;
  int ellipsisWidth = 0;

  // Main thread only.
  std::string supportPageUrl;
  std::string downloadPageUrl;
  MouseSample mouse;
};

// A firmware update failed and its text is on screen: the program no longer waits for it.
[[nodiscard]] inline bool FirmwareFailureShown(const ProgramStatus& status) {
  return status.appState == STATE_FIRMWARE_UPDATE && status.firmwareFailed;
}

}  // namespace torq
