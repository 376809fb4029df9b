// The main screen: the palette of the ten features, the preview of the controller's display
// with its four slots, the help panel and tooltip, dragging features onto slots, the reset
// and write buttons, and the keyboard focus over all of them. The title bar, the slot menu
// and the editor host are objects of their own (app/title_bar.h, app/context_menu.h,
// app/editor_pages.h) that the main screen hands the pointer or a slot to.
#pragma once

#include <array>
#include <memory>

#include "app/key_bindings.h"
#include "app/keyboard_focus.h"
#include "app/shell_state.h"
#include "app/state_update.h"
#include "ui/ui_sprite.h"

namespace torq {

class ContextMenu;
class EditorHost;
class StateRequests;
class TitleBar;
class UIBase;
class UIPanel;
struct LiveConfiguration;
struct PointerHold;

// What the pointer is over: 0..9 a palette entry, 10..13 slot 0..3, -1 nothing.
constexpr int HOVER_NOTHING = -1;
constexpr int HOVER_FIRST_SLOT = 10;

// A tooltip shows once the same palette entry was under the pointer this many frames.
constexpr int TOOLTIP_DELAY_FRAMES = 60;
constexpr int TOOLTIP_MAX_FRAMES = 100;

// The action panel's buttons.
constexpr int ACTION_BUTTON_RESET = 11;
constexpr int ACTION_BUTTON_WRITE = 13;

struct SlotArea {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The controller's display on the screen, and where the slots sit inside it.
constexpr int DISPLAY_PREVIEW_LEFT = 435;
constexpr int DISPLAY_PREVIEW_TOP = 37;
constexpr int DISPLAY_PREVIEW_WIDTH = 160;
constexpr int DISPLAY_PREVIEW_HEIGHT = 128;

// What the pointer left on the screen: the hovered entry, the help and tooltip bookkeeping
// and a palette drag. The main screen keeps it; its drawing and tests read it.
struct MainScreenState {
  int hoverTarget = HOVER_NOTHING;
  int helpFeature = -1;
  int tooltipFeature = -1;
  int tooltipFrames = 0;
  int draggedFeature = 0;
  bool dragging = false;
  UISprite dragFrame;  // both follow the pointer, centred on it, while dragging
  UISprite dragIcon;
  std::array<SlotArea, 4> slotAreas{};
};

// What the main screen's buttons and keys ask of the rest of the program.
class MainScreenCommands {
 public:
  virtual void ResetToDefaults() = 0;      // the reset button
  virtual void WritePendingChanges() = 0;  // the write button, Ctrl+S
  virtual void LoadProfile() = 0;          // Ctrl+O
  virtual void SaveProfile() = 0;          // Ctrl+Shift+S
  virtual void UndoSetupChange() = 0;      // Ctrl+Z
  virtual void RedoSetupChange() = 0;      // Ctrl+Shift+Z, Ctrl+Y

 protected:
  ~MainScreenCommands() = default;
};

class MainScreen {
 public:
  // shell: the atlas and fonts it draws with, the frame's pointer and whether the program
  // ends. live: the record the slots show and a drop changes. pointer: which buttons the
  // last frame saw and whether the pointer is taken. A left press on a slot opens its page
  // in editorHost, a right press its menu in slotMenu; the title bar sees the pointer as
  // the screen's own buttons do.
  MainScreen(const ShellState& shell, LiveConfiguration& live, PointerHold& pointer, TitleBar& titleBar,
             ContextMenu& slotMenu, EditorHost& editorHost, StateRequests& requests, MainScreenCommands& commands);
  ~MainScreen();
  MainScreen(const MainScreen&) = delete;
  MainScreen& operator=(const MainScreen&) = delete;

  // Start-up: asks for the waiting screen, drops a drag and creates the action panel
  // (reset, write) with the shell's atlas. Destroy removes the panel.
  void Build();
  void Destroy();

  // The input of STATE_WORKING: hit test, palette drag, slot menu, panels, editor opening,
  // then the keyboard focus shown as a hover where the pointer rests on nothing. Returns
  // kUpdateQuit, kUpdatePointerFree or kUpdatePointerTaken (app/state_update.h).
  [[nodiscard]] StateUpdate Input(const MouseSample& mouse);

  // A key on the main screen: Tab and the arrows move the focus, Return and Space act on
  // it, the menu key opens the focused slot's menu, and the command keys.
  void Key(KeyCommand command);
  // Escape: a feature picked up by keyboard goes back to its palette entry. False when
  // none was carried: then Escape is the program's.
  bool PutBackCarriedFeature();

  // Drops a palette drag or a carried feature without assigning anything and closes the
  // slot menu: the screen left the working state (the controller went away), so neither
  // may act later on a release or a click meant for a screen that is gone.
  void CancelGestures();
  // The action buttons react (enabled) or stay on screen dimmed.
  void SetActionsEnabled(bool enabled);
  // The page opened from this screen was confirmed or cancelled: the action buttons react
  // again and the hover starts afresh.
  void PageClosed();
  // The four slot rectangles on the screen; the record's loader calls this after every load.
  void RecomputeSlotAreas();

  // A drag or a feature carried by keyboard is under way: a change it makes is not yet done.
  [[nodiscard]] bool GestureUnderWay() const;
  // A palette entry's tooltip is still counting its frames.
  [[nodiscard]] bool TooltipCounting() const;
  [[nodiscard]] const MainScreenState& State() const { return screen_; }
  // The reset and write buttons; nullptr before Build.
  [[nodiscard]] const UIPanel* ActionPanel() const { return actionPanel_.get(); }

  // Drawing layers, each with the fade opacity (0 to 255) where it fades
  // (app/main_screen_draw.cpp).
  void DrawPalette(int alpha) const;
  void DrawHelpPanel(int alpha) const;
  void DrawControllerPreview(int alpha) const;
  void DrawActionButtons();
  void DrawTooltipAndDraggedIcon() const;
  // The focus ring over the focused control (and the feature it carries).
  void DrawFocus() const;

 private:
  void HitTest(int x, int y);
  void StartFeatureDrag(int feature, int x, int y);
  void OpenPage(int slot, int feature);
  void OnActionButton(const UIBase* button);
  // The keyboard (app/main_screen_keys.cpp).
  void ActivateFocused();
  void DropCarriedFeature();
  void OpenSlotMenuFromKeyboard(int slot);
  void ShowFocusAsHover();
  [[nodiscard]] UIBase* FocusedButton() const;
  void DrawTooltip() const;

  const ShellState& shell_;
  LiveConfiguration& live_;
  PointerHold& pointer_;
  TitleBar& titleBar_;
  ContextMenu& slotMenu_;
  EditorHost& editorHost_;
  StateRequests& requests_;
  MainScreenCommands& commands_;
  MainScreenState screen_;
  KeyboardFocus focus_;
  std::unique_ptr<UIPanel> actionPanel_;
};

}  // namespace torq
