// The four title-bar buttons (close, minimise, support page, About), what they do, the exit
// confirmation and the About box.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/window_drag_area.h"

namespace torq {

class UIBase;
class UIPanel;
struct Program;

enum TitleButtonId : std::int32_t {
  TITLE_BUTTON_CLOSE = 1,
  TITLE_BUTTON_MINIMISE = 2,
  TITLE_BUTTON_SUPPORT = 3,
  TITLE_BUTTON_ABOUT = 4,
};

// Adds the four buttons to the title panel, each calling OnTitleButton with userData 0.
void AddTitleButtons(Program& program, UIPanel& titlePanel);

// The band along the top of the window that moves it, less the title buttons in it.
[[nodiscard]] WindowDragArea TitleBandDragArea(const UIPanel& titlePanel);

// The buttons' callback: the button's id picks the action.
void OnTitleButton(Program& program, UIBase* button);

// True when the program may end now. During a write, a read or a firmware update
// (STATE_WRITING_FLASH to STATE_FIRMWARE_FINAL_NOTIFICATION) it refuses without asking;
// with unsaved changes it asks.
[[nodiscard]] bool ConfirmExit(Program& program);

// The About box's text for the current controller.
[[nodiscard]] std::string AboutBoxText(int controllerFirmware, bool alreadyUpgraded);
void ShowAboutBox(Program& program);

// Opens the support page in the browser; the result is not used.
void OpenSupportPage(Program& program);

inline constexpr const char* kExitQuestion = "Controller updates not saved\nAre you sure you want to exit?";

}  // namespace torq
