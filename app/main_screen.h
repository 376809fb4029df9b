// The main screen as the shell and the state machine see it: its construction and tear-down,
// its two button panels, its per-frame input in the working state, its drawing layers, the
// slot context menu and the open editor page.
//
// The shell calls only what is declared here; the screen's own parts (palette, slots,
// preview, tooltip, menu, editor pages) live behind it.
#pragma once

#include "app/shell_state.h"

namespace torq {

class UIPanel;

// Start-up: appState := STATE_WAITING; clears quitRequested, the palette drag and the
// editor page; creates titlePanel (the four title-bar buttons, AddTitleButtons) and
// actionPanel (reset, write).
void BuildMainScreen();
// Shutdown: the editor page if any, then actionPanel, then titlePanel.
void DestroyMainScreen();

// nullptr before BuildMainScreen and after DestroyMainScreen.
[[nodiscard]] UIPanel* TitlePanel();
[[nodiscard]] UIPanel* ActionPanel();

// The input of STATE_WORKING: hit test, palette drag, slot menu, panels, editor opening.
// Returns kUpdateQuit, kUpdatePointerFree or kUpdatePointerTaken (app/state_machine.h).
[[nodiscard]] int MainScreenInput(const MouseSample& mouse);

// Drawing layers, each with the fade opacity (0 to 255) where it fades.
void DrawPalette(int alpha);
void DrawHelpPanel(int alpha);
void DrawControllerPreview(int alpha);
void DrawTooltipAndDraggedIcon();

// The slot context menu. While open it gets the pointer before anything else.
[[nodiscard]] bool ContextMenuOpen();
void ContextMenuInput(const MouseSample& mouse);
void DrawContextMenu();

// The open editor page (STATE_EDITING_APP): per-frame input with the frame's mouse sample,
// and its drawing after the main screen.
void PageInput(int buttons, int x, int y, int wheel);
void PageRender();

}  // namespace torq
