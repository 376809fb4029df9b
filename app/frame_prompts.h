// The questions a frame asks before its input: a newer version of this program is online,
// or the controller's firmware is out of date. Either No ends the program.
#pragma once

#include "controller/confirmation_texts.h"

namespace torq {

class WindowRest;
struct ShellState;

class FramePrompts {
 public:
  // shell: the prompts' flags, the dialogs, the download page and the log; windowRest: when
  // the newer-version question may land.
  FramePrompts(ShellState& shell, const WindowRest& windowRest) : shell_(shell), windowRest_(windowRest) {}

  // Asks what is pending; true ends the program. The newer-version question wins when both
  // are pending. Either answer to it ends the program, so it waits until the window rests:
  // never in the middle of a write, a firmware update, an editor page or the slot menu. Yes
  // to the firmware question starts the update.
  [[nodiscard]] bool Ask();

 private:
  [[nodiscard]] bool AskForNewerVersion();

  ShellState& shell_;
  const WindowRest& windowRest_;
};

// The line logged when opening the download page failed with this shell result, or nullptr
// when the result logs nothing. The line has one %s for the address.
[[nodiscard]] const char* ShellErrorLine(int shellResult);

inline constexpr const char* kNewerVersionQuestion =
    "A newer version of this software is available online\n \nWould you like to download it now?\n \n";
inline constexpr const char* kMustUpgradeApp =
    "You must upgrade to the latest version of the app to ensure you have\nthe latest firmware upgrades for your "
    "controller.";
inline constexpr const char* kMustUpgradeFirmware =
    "You must upgrade to the latest version of the firmware for your\ncontroller to be able to use this software\n \n";

}  // namespace torq
