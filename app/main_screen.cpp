/*
 * Runs the main screen by turning each frame's pointer sample into a palette drag, a slot menu, an
 * editor page or a button press. Input calls HitTest first, because the branches after it work
 * from the hover target found there. A palette drag spans several frames and changes the live
 * configuration when it is released over a slot. The action buttons exist between Build and
 * Destroy; outside that span their panel is null and is passed over.
 */
#include "app/main_screen.h"

#include <memory>

#include "app/context_menu.h"
#include "app/editor_pages.h"
#include "app/palette.h"
#include "app/pointer_hold.h"
#include "app/state_requests.h"
#include "app/state_update.h"
#include "app/title_bar.h"
#include "config/configuration_record.h"
#include "ui/ui_button.h"
#include "ui/ui_panel.h"

namespace torq {
namespace {

// Slot rectangles inside the controller's display.
constexpr SlotArea kSlotInDisplay[SLOT_COUNT] = {{4, 7, 54, 54}, {64, 7, 54, 54}, {4, 67, 54, 54}, {64, 67, 54, 54}};

// "Reset Controller" and "Assign Setting" at the bottom right.
constexpr UIButtonLayout kActionButtons[] = {
    {ACTION_BUTTON_RESET, 135, 137, 136, 865, 545},
    {ACTION_BUTTON_WRITE, 97, 99, 98, 930, 545},
};

// The right and bottom edges are outside, so entries that touch cannot both match: with left 100
// and size 50, x from 100 to 149 is inside and 150 is not.
bool InsideEntry(int x, int y, int left, int top, int size) {
  return x >= left && x < left + size && y >= top && y < top + size;
}

// Input gets the slot number by subtracting HOVER_FIRST_SLOT; the result is a usable index only
// when this returns true.
bool HoveringSlot(int hoverTarget) {
  return hoverTarget >= HOVER_FIRST_SLOT && hoverTarget < HOVER_FIRST_SLOT + SLOT_COUNT;
}

}  // namespace

MainScreen::MainScreen(const ShellState& shell, LiveConfiguration& live, PointerHold& pointer, TitleBar& titleBar,
                       ContextMenu& slotMenu, EditorHost& editorHost, StateRequests& requests,
                       MainScreenCommands& commands)
    : shell_(shell),
      live_(live),
      pointer_(pointer),
      titleBar_(titleBar),
      slotMenu_(slotMenu),
      editorHost_(editorHost),
      requests_(requests),
      commands_(commands) {
  RecomputeSlotAreas();
}

MainScreen::~MainScreen() = default;

// Works out what is under the pointer and keeps the help and tooltip bookkeeping.
void MainScreen::HitTest(int x, int y) {
  MainScreenState& screen = screen_;
  screen.hoverTarget = HOVER_NOTHING;
  // The palette is tested before the slots and a match returns at once, so at most one target is
  // hovered.
  for (int entry = 0; entry < PALETTE_ENTRIES; ++entry) {
    const ScreenPoint corner = PaletteEntryCorner(entry);
    if (!InsideEntry(x, y, corner.x, corner.y, PALETTE_ENTRY_SIZE)) continue;
    screen.hoverTarget = entry;
    screen.helpFeature = entry;
    if (screen.tooltipFeature == entry) {
      // The count stops at the maximum, which is what lets TooltipCounting turn false while the
      // pointer stays on the entry.
      if (screen.tooltipFrames < TOOLTIP_MAX_FRAMES) ++screen.tooltipFrames;
    } else {
      screen.tooltipFeature = entry;
      screen.tooltipFrames = 0;
    }
    return;
  }
  // Off the palette the countdown is forgotten, so coming back to the same entry starts again from
  // 0.
  screen.tooltipFeature = -1;
  screen.tooltipFrames = 0;
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    const SlotArea& area = screen.slotAreas[static_cast<std::size_t>(slot)];
    if (x >= area.left && x < area.left + area.width && y >= area.top && y < area.top + area.height) {
      screen.hoverTarget = HOVER_FIRST_SLOT + slot;
      // A slot clears the help. Over empty ground helpFeature is left alone, so the last palette
      // entry's help stays.
      screen.helpFeature = -1;
      return;
    }
  }
}

void MainScreen::StartFeatureDrag(int feature, int x, int y) {
  const UIAtlas* atlas = shell_.uiAtlas;
  screen_.draggedFeature = feature;
  screen_.dragging = true;
  screen_.dragFrame = UISprite(atlas, FRAME_SPRITE_GREEN, x, y, ALIGN_CENTRE_X | ALIGN_CENTRE_Y);
  screen_.dragIcon = UISprite(atlas, Feature(feature).iconSprite, x, y, ALIGN_CENTRE_X | ALIGN_CENTRE_Y);
}

// Moves the display-relative rectangles to window coordinates: slot 3 starts 64 right of and 67
// below the preview's corner and measures 54 by 54.
void MainScreen::RecomputeSlotAreas() {
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    const SlotArea& inDisplay = kSlotInDisplay[slot];
    // Square areas: the height follows the width.
    screen_.slotAreas[static_cast<std::size_t>(slot)] = SlotArea{
        DISPLAY_PREVIEW_LEFT + inDisplay.left, DISPLAY_PREVIEW_TOP + inDisplay.top, inDisplay.width, inDisplay.width};
  }
}

// Ends a drag without assigning: with dragging cleared, the next Input does not reach the drop
// branch.
void MainScreen::CancelGestures() {
  screen_.dragging = false;
  focus_.carrying = false;
  if (slotMenu_.IsOpen()) slotMenu_.Close();
}

void MainScreen::Build() {
  requests_.Request(StateRequest::ShowConnectPanel);
  // screen_ outlives Destroy, so a drag left from an earlier showing would otherwise carry on.
  screen_.dragging = false;
  RecomputeSlotAreas();
  actionPanel_ = std::make_unique<UIPanel>(shell_.uiAtlas, 0, 0);
  AddButtons(*actionPanel_, kActionButtons,
             [this](UIBase* button, std::int32_t, std::int32_t) { OnActionButton(button); });
}

void MainScreen::Destroy() { actionPanel_.reset(); }

void MainScreen::SetActionsEnabled(bool enabled) {
  if (actionPanel_) actionPanel_->SetState(enabled, true);
}

// When a page opens, the action buttons stay disabled until PageClosed enables them again.
void MainScreen::OpenPage(int slot, int feature) {
  SetActionsEnabled(false);
  // There is no page for an unknown feature: the buttons react again at once.
  if (!editorHost_.Open(slot, feature)) SetActionsEnabled(true);
}

void MainScreen::PageClosed() {
  SetActionsEnabled(true);
  // Drops what was hovered before the page opened, so nothing stale remains until the next hit
  // test.
  screen_.hoverTarget = HOVER_NOTHING;
  screen_.helpFeature = -1;
}

bool MainScreen::GestureUnderWay() const { return screen_.dragging || focus_.carrying; }

bool MainScreen::TooltipCounting() const {
  return screen_.tooltipFeature >= 0 && screen_.tooltipFrames < TOOLTIP_MAX_FRAMES;
}

void MainScreen::OnActionButton(const UIBase* button) {
  if (button == nullptr) return;
  switch (button->id) {
    case ACTION_BUTTON_RESET: commands_.ResetToDefaults(); break;
    case ACTION_BUTTON_WRITE: commands_.WritePendingChanges(); break;
    default: break;
  }
}

// One branch runs per frame: a running drag, then button 2 on a slot, then no button, then any
// other press. With the drag first, pressing button 2 over a slot in mid-drag does not open the
// menu.
StateUpdate MainScreen::Input(const MouseSample& mouse) {
  // The pointer takes over from a feature picked up by keyboard.
  if (mouse.buttons != 0) focus_.carrying = false;
  MainScreenState& screen = screen_;
  HitTest(mouse.x, mouse.y);

  const bool onSlot = HoveringSlot(screen.hoverTarget);
  const int hoveredSlot = screen.hoverTarget - HOVER_FIRST_SLOT;
  if (screen.dragging) {
    // Any held button keeps the drag going, not just the one that started it; the drop comes when
    // all are up.
    if (mouse.buttons != 0) {
      screen.dragFrame.SetPosition(mouse.x, mouse.y);
      screen.dragIcon.SetPosition(mouse.x, mouse.y);
    } else {
      // Dropped: only a slot takes it; anywhere else the drag just ends.
      if (onSlot) AssignFeature(live_, hoveredSlot, screen.draggedFeature);
      screen.dragging = false;
      pointer_.pointerTaken = 0;
    }
  } else if ((mouse.buttons & 2) != 0 && onSlot) {
    (void)slotMenu_.OpenForSlot(hoveredSlot, mouse.x, mouse.y);
    pointer_.pointerTaken = 1;
  } else if (mouse.buttons == 0) {
    // The event is derived from the change between the last handled buttons and none, so
    // lastHandledButtons must still hold the previous frame's value here.
    const std::int32_t event = InputEventCode(0, pointer_.lastHandledButtons, 0, false);
    (void)titleBar_.DispatchInput(event, mouse.x, mouse.y);
    if (actionPanel_) actionPanel_->DispatchInput(event, mouse.x, mouse.y);
    pointer_.pointerTaken = 0;
  } else {
    bool taken = titleBar_.DispatchInput(UI_EVENT_PRESS, mouse.x, mouse.y);
    // The panel gets the press even when the title bar has taken it; either one taking it marks
    // the pointer as taken.
    if (actionPanel_ && actionPanel_->DispatchInput(UI_EVENT_PRESS, mouse.x, mouse.y)) taken = true;
    if (taken) pointer_.pointerTaken = 1;
    // Button 1 must be held alone: a value of 3 on a palette entry starts no drag.
    if (mouse.buttons == 1 && screen.hoverTarget != HOVER_NOTHING) {
      if (onSlot) {
        const int feature = live_.record.SlotFeature(hoveredSlot);
        // A known feature's page takes over at once, ending this press for the screen. A
        // code this program does not know gets its message once, on the first frame only.
        if (FindFeature(feature) != nullptr || pointer_.lastHandledButtons == 0) OpenPage(hoveredSlot, feature);
      } else {
        // What is hovered but is not a slot is a palette entry, and its index serves as the
        // feature number.
        StartFeatureDrag(screen.hoverTarget, mouse.x, mouse.y);
        pointer_.pointerTaken = 1;
      }
    }
  }
  // Stored after the branches, since they compare this frame with the previous one.
  pointer_.lastHandledButtons = mouse.buttons;
  const StateUpdate update = PointerUpdate(shell_.quitRequested, pointer_.pointerTaken);
  ShowFocusAsHover();
  return update;
}

}  // namespace torq
