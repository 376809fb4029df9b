#include "app/title_bar.h"

#include <cstdio>

#include "app/program_constants.h"
#include "app/shell_state.h"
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

TitleBar::TitleBar(ShellState& shell, const LiveConfiguration& live) : shell_(shell), live_(live) {}

TitleBar::~TitleBar() = default;

void TitleBar::Build() {
  panel_ = std::make_unique<UIPanel>(shell_.uiAtlas, 0, 0);
  AddButtons(*panel_, kTitleButtons, [this](UIBase* button, std::int32_t, std::int32_t) { OnButton(button); });
}

void TitleBar::Destroy() { panel_.reset(); }

bool TitleBar::DispatchInput(std::int32_t event, int x, int y) { return panel_ && panel_->DispatchInput(event, x, y); }

void TitleBar::Render() {
  if (panel_) panel_->RenderChildren(255);
}

UIBase* TitleBar::Button(TitleButtonId id) const {
  if (!panel_) return nullptr;
  for (UIBase* child = panel_->FirstChild(); child != nullptr; child = child->next.get()) {
    if (child->id == id) return child;
  }
  return nullptr;
}

WindowDragArea TitleBar::DragArea() const {
  WindowDragArea area;
  area.band = WindowRect{0, 0, kWindowWidth, kDragBandHeight};
  if (!panel_) return area;
  for (const UIBase* button = panel_->FirstChild(); button != nullptr; button = button->next.get()) {
    area.buttons.push_back(WindowRect{button->x, button->y, button->width, button->height});
  }
  return area;
}

void TitleBar::OnButton(const UIBase* button) {
  if (button == nullptr) return;
  switch (button->id) {
    case TITLE_BUTTON_CLOSE:
      if (ConfirmExit()) shell_.quitRequested = true;
      break;
    case TITLE_BUTTON_MINIMISE:
      if (shell_.engine != nullptr) shell_.engine->Window_Minimise();
      break;
    case TITLE_BUTTON_SUPPORT: OpenSupportPage(); break;
    case TITLE_BUTTON_ABOUT: ShowAboutBox(); break;
    default: break;
  }
}

bool TitleBar::ConfirmExit() const {
  const AppState state = shell_.appState;
  // Ending the program in the middle of a write or a firmware update could leave the
  // controller half programmed: those states finish first.
  // A failed firmware update has nothing left to finish: it ends as the main screen does.
  if (state >= STATE_WRITING_FLASH && state <= STATE_FIRMWARE_FINAL_NOTIFICATION && !FirmwareFailureShown(shell_)) {
    return false;
  }
  if (!live_.unsavedChanges) return true;
  if (shell_.dialogs == nullptr) return false;
  return shell_.dialogs->AskYesNo(kExitQuestion);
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

void TitleBar::ShowAboutBox() const {
  if (shell_.dialogs == nullptr) return;
  shell_.dialogs->ShowInformation(AboutBoxText(shell_.controllerFirmware, shell_.alreadyUpgraded));
}

void TitleBar::OpenSupportPage() const {
  if (shell_.dialogs == nullptr) return;
  (void)shell_.dialogs->OpenUrl(shell_.supportPageUrl);
}

}  // namespace torq
