#include "app/title_bar.h"

#include <cstdio>

#include "app/program.h"
#include "app/program_constants.h"
#include "config/configuration_record.h"
#include "platform/dialogs/dialogs.h"
#include "ui/ui_base.h"
#include "ui/ui_button.h"
#include "ui/ui_panel.h"

namespace torq {
namespace {
// Close (a cross), minimise (a dash) and About (a question mark) at the right end of the
// title band; the support page (a round i) under the product name on the left.
constexpr UIButtonLayout kTitleButtons[] = {
    {TITLE_BUTTON_CLOSE, 107, 109, 108, 992, 8},
    {TITLE_BUTTON_MINIMISE, 125, 127, 126, 966, 8},
    {TITLE_BUTTON_ABOUT, 122, 124, 123, 940, 8},
    {TITLE_BUTTON_SUPPORT, 94, 95, 96, 13, 18},
};
}  // namespace

void AddTitleButtons(Program& program, UIPanel& titlePanel) {
  AddButtons(titlePanel, kTitleButtons,
             [&program](UIBase* button, std::int32_t, std::int32_t) { OnTitleButton(program, button); });
}

WindowDragArea TitleBandDragArea(const UIPanel& titlePanel) {
  WindowDragArea area;
  area.band = WindowRect{0, 0, kWindowWidth, kDragBandHeight};
  for (const UIBase* button = titlePanel.FirstChild(); button != nullptr; button = button->next.get()) {
    area.buttons.push_back(WindowRect{button->x, button->y, button->width, button->height});
  }
  return area;
}

void OnTitleButton(Program& program, UIBase* button) {
  if (button == nullptr) return;
  ShellState& shell = program.shell;
  switch (button->id) {
    case TITLE_BUTTON_CLOSE:
      if (ConfirmExit(program)) shell.quitRequested = true;
      break;
    case TITLE_BUTTON_MINIMISE:
      if (shell.engine != nullptr) shell.engine->Window_Minimise();
      break;
    case TITLE_BUTTON_SUPPORT: OpenSupportPage(program); break;
    case TITLE_BUTTON_ABOUT: ShowAboutBox(program); break;
    default: break;
  }
}

bool ConfirmExit(Program& program) {
  ShellState& shell = program.shell;
  const AppState state = shell.appState;
  // Ending the program in the middle of a write or a firmware update could leave the
  // controller half programmed: those states finish first.
  // A failed firmware update has nothing left to finish: it ends as the main screen does.
  if (state >= STATE_WRITING_FLASH && state <= STATE_FIRMWARE_FINAL_NOTIFICATION && !FirmwareFailureShown(shell)) {
    return false;
  }
  if (!program.live.unsavedChanges) return true;
  if (shell.dialogs == nullptr) return false;
  return shell.dialogs->AskYesNo(kExitQuestion);
}

std::string AboutBoxText(int controllerFirmware, bool alreadyUpgraded) {
  char text[512];
  std::snprintf(text, sizeof text,
                "PC Software v%s\n\rInternal Firmware v%1x.%2x\n\rController Firmware v%1x.%2x %c          \n\r"
                "Build Date - %s\n\r",
                kProgramVersion, static_cast<unsigned>(kInternalFirmwareMajor),
                static_cast<unsigned>(kInternalFirmwareMinor), static_cast<unsigned>(controllerFirmware >> 8),
                static_cast<unsigned>(controllerFirmware & 0xFF), alreadyUpgraded ? 'U' : ' ', kBuildDate);
  return text;
}

void ShowAboutBox(Program& program) {
  ShellState& shell = program.shell;
  if (shell.dialogs == nullptr) return;
  shell.dialogs->ShowInformation(AboutBoxText(shell.controllerFirmware, shell.alreadyUpgraded));
}

void OpenSupportPage(Program& program) {
  ShellState& shell = program.shell;
  if (shell.dialogs == nullptr) return;
  (void)shell.dialogs->OpenUrl(shell.supportPageUrl);
}

}  // namespace torq
