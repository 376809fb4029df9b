// The main screen: the palette of the ten features, the preview of the controller's display
// with its four slots, the help panel and tooltip, dragging features onto slots, and the
// two button panels (title bar, reset and write). The shell and the state machine call
// only what is declared here; the slot context menu and the editor pages have their own
// headers (app/context_menu.h, editors/editor_framework.h).
#pragma once

#include <array>
#include <memory>

#include "app/shell_state.h"
#include "app/state_machine.h"
#include "editors/editor_framework.h"
#include "ui/ui_sprite.h"

namespace torq {

class UIBase;
class UIPanel;
struct Program;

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
  // The reset and write buttons; none before BuildMainScreen.
  std::unique_ptr<UIPanel> actionPanel;

  MainScreenState();
  ~MainScreenState();
  MainScreenState(MainScreenState&&) noexcept;
  MainScreenState& operator=(MainScreenState&&) noexcept;
};

// The screen's variables (tests read and reset them).

// Start-up: appState := STATE_WAITING; clears quitRequested, the palette drag and the
// editor page; builds the title bar and actionPanel (reset, write).
void BuildMainScreen(Program& program);
// Shutdown: the editor page if any, then actionPanel, then the title bar.
void DestroyMainScreen(Program& program);

// Opens the page of a slot's feature with the action panel dimmed while it is open.
void OpenPageFromMainScreen(Program& program, int slot, int feature);
// The page was confirmed or cancelled: the action panel reacts again and the pointer's
// hover starts afresh.
void PageClosedOnMainScreen(Program& program);

// The action panel's buttons: reset to defaults (11) or write the changes (13).
void OnActionButton(Program& program, UIBase* button);

// The four slot rectangles on the screen; the record's loader calls this after every load.
void RecomputeSlotAreas(MainScreenState& screen);

// Drops a palette drag in progress without assigning anything and closes the slot menu:
// the screen left the working state (the controller went away), so neither may act later
// on a release or a click meant for a screen that is gone. The fade out that starts when
// the controller is removed calls it.
void CancelMainScreenGestures(Program& program);

// The input of STATE_WORKING: hit test, palette drag, slot menu, panels, editor opening.
// Returns kUpdateQuit, kUpdatePointerFree or kUpdatePointerTaken (app/state_machine.h).
[[nodiscard]] StateUpdate MainScreenInput(Program& program, const MouseSample& mouse);

// Drawing layers, each with the fade opacity (0 to 255) where it fades.
void DrawPalette(const Program& program, int alpha);
void DrawHelpPanel(const Program& program, int alpha);
void DrawControllerPreview(const Program& program, int alpha);
void DrawTooltipAndDraggedIcon(const Program& program);

}  // namespace torq
