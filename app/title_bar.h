// The title bar: the four buttons (close, minimise, support page, About) along the top of
// the window, what they do, the exit confirmation and the About box. Every screen shows it
// and feeds it the pointer; the state machine asks it whether the program may end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/window_drag_area.h"

namespace torq {

class UIBase;
class UIPanel;
struct LiveConfiguration;
struct ShellState;

enum TitleButtonId : std::int32_t {
  TITLE_BUTTON_CLOSE = 1,
  TITLE_BUTTON_MINIMISE = 2,
  TITLE_BUTTON_SUPPORT = 3,
  TITLE_BUTTON_ABOUT = 4,
};

class TitleBar {
 public:
  // shell: the window, the dialogs, the support address, the controller's versions and the
  // program's state, read when a button acts; a button that ends the program sets its
  // quitRequested. live: whether there are changes to lose.
  TitleBar(ShellState& shell, const LiveConfiguration& live);
  ~TitleBar();
  TitleBar(const TitleBar&) = delete;
  TitleBar& operator=(const TitleBar&) = delete;

  // Creates the buttons with the shell's atlas (again: the old ones go); Destroy removes them.
  void Build();
  void Destroy();
  // The buttons, or nullptr before Build.
  [[nodiscard]] const UIPanel* Panel() const { return panel_.get(); }

  // One panel event (ui/ui_events.h) at (x, y); true when a button took it.
  bool DispatchInput(std::int32_t event, int x, int y);
  void Render();

  // The button with this id, or nullptr before Build.
  [[nodiscard]] UIBase* Button(TitleButtonId id) const;

  // The band along the top of the window that moves it, less the buttons in it.
  [[nodiscard]] WindowDragArea DragArea() const;

  // True when the program may end now. During a write, a read or a firmware update
  // (STATE_WRITING_FLASH to STATE_FIRMWARE_FINAL_NOTIFICATION) it refuses without asking;
  // with unsaved changes it asks.
  [[nodiscard]] bool ConfirmExit() const;

 private:
  void OnButton(const UIBase* button);
  void ShowAboutBox() const;
  // Opens the support page in the browser; the result is not used.
  void OpenSupportPage() const;

  ShellState& shell_;
  const LiveConfiguration& live_;
  std::unique_ptr<UIPanel> panel_;
};

// The About box's text for the current controller.
[[nodiscard]] std::string AboutBoxText(int controllerFirmware, bool alreadyUpgraded);

inline constexpr const char* kExitQuestion = "Controller updates not saved\nAre you sure you want to exit?";

}  // namespace torq
