#include "app/main_screen.h"

#include <memory>

#include "app/context_menu.h"
#include "app/editor_pages.h"
#include "app/palette.h"
#include "app/profile_commands.h"
#include "app/program.h"
#include "app/state_machine.h"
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

bool InsideEntry(int x, int y, int left, int top, int size) {
  return x >= left && x < left + size && y >= top && y < top + size;
}

// Works out what is under the pointer and keeps the help and tooltip bookkeeping.
void HitTest(MainScreenState& screen, int x, int y) {
  screen.hoverTarget = HOVER_NOTHING;
  for (int entry = 0; entry < PALETTE_ENTRIES; ++entry) {
    const ScreenPoint corner = PaletteEntryCorner(entry);
    if (!InsideEntry(x, y, corner.x, corner.y, PALETTE_ENTRY_SIZE)) continue;
    screen.hoverTarget = entry;
    screen.helpFeature = entry;
    if (screen.tooltipFeature == entry) {
      if (screen.tooltipFrames < TOOLTIP_MAX_FRAMES) ++screen.tooltipFrames;
    } else {
      screen.tooltipFeature = entry;
      screen.tooltipFrames = 0;
    }
    return;
  }
  screen.tooltipFeature = -1;
  screen.tooltipFrames = 0;
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    const SlotArea& area = screen.slotAreas[static_cast<std::size_t>(slot)];
    if (x >= area.left && x < area.left + area.width && y >= area.top && y < area.top + area.height) {
      screen.hoverTarget = HOVER_FIRST_SLOT + slot;
      screen.helpFeature = -1;
      return;
    }
  }
}

bool HoveringSlot(int hoverTarget) {
  return hoverTarget >= HOVER_FIRST_SLOT && hoverTarget < HOVER_FIRST_SLOT + SLOT_COUNT;
}

void StartFeatureDrag(const UIAtlas* atlas, MainScreenState& screen, int feature, int x, int y) {
  screen.draggedFeature = feature;
  screen.dragging = true;
  screen.dragFrame = UISprite(atlas, FRAME_SPRITE_GREEN, x, y, ALIGN_CENTRE_X | ALIGN_CENTRE_Y);
  screen.dragIcon = UISprite(atlas, Feature(feature).iconSprite, x, y, ALIGN_CENTRE_X | ALIGN_CENTRE_Y);
}

}  // namespace

MainScreenState::MainScreenState() { RecomputeSlotAreas(*this); }
MainScreenState::~MainScreenState() = default;
MainScreenState::MainScreenState(MainScreenState&&) noexcept = default;
MainScreenState& MainScreenState::operator=(MainScreenState&&) noexcept = default;

void RecomputeSlotAreas(MainScreenState& screen) {
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    const SlotArea& inDisplay = kSlotInDisplay[slot];
    // Square areas: the height follows the width.
    screen.slotAreas[static_cast<std::size_t>(slot)] = SlotArea{
        DISPLAY_PREVIEW_LEFT + inDisplay.left, DISPLAY_PREVIEW_TOP + inDisplay.top, inDisplay.width, inDisplay.width};
  }
}

void CancelMainScreenGestures(Program& program) {
  program.mainScreen.dragging = false;
  program.focus.carrying = false;
  if (program.slotMenu.IsOpen()) program.slotMenu.Close();
}

void BuildMainScreen(Program& program) {
  ShellState& shell = program.shell;
  MainScreenState& screen = program.mainScreen;
  RequestState(shell, StateRequest::ShowConnectPanel);
  shell.quitRequested = false;
  screen.dragging = false;
  program.editorHost.DestroyPage();
  RecomputeSlotAreas(screen);
  program.titleBar.Build();
  screen.actionPanel = std::make_unique<UIPanel>(shell.uiAtlas, 0, 0);
  AddButtons(*screen.actionPanel, kActionButtons,
             [&program](UIBase* button, std::int32_t, std::int32_t) { OnActionButton(program, button); });
}

void DestroyMainScreen(Program& program) {
  program.editorHost.DestroyPage();
  program.mainScreen.actionPanel.reset();
  program.titleBar.Destroy();
}

void OpenPageFromMainScreen(Program& program, int slot, int feature) {
  UIPanel* panel = program.mainScreen.actionPanel.get();
  if (panel != nullptr) panel->SetState(false, true);
  // There is no page for an unknown feature: the screen stays as it was.
  if (!program.editorHost.Open(slot, feature) && panel != nullptr) panel->SetState(true, true);
}

void PageClosedOnMainScreen(Program& program) {
  if (UIPanel* panel = program.mainScreen.actionPanel.get()) panel->SetState(true, true);
  program.mainScreen.hoverTarget = HOVER_NOTHING;
  program.mainScreen.helpFeature = -1;
}

void OnActionButton(Program& program, UIBase* button) {
  if (button == nullptr) return;
  switch (button->id) {
    case ACTION_BUTTON_RESET: ResetToDefaultsCommand(program); break;
    case ACTION_BUTTON_WRITE: WritePendingChangesCommand(program); break;
    default: break;
  }
}

StateUpdate MainScreenInput(Program& program, const MouseSample& mouse) {
  StateMachine& machine = program.machine;
  MainScreenState& screen = program.mainScreen;
  HitTest(screen, mouse.x, mouse.y);

  const bool onSlot = HoveringSlot(screen.hoverTarget);
  const int hoveredSlot = screen.hoverTarget - HOVER_FIRST_SLOT;
  if (screen.dragging) {
    if (mouse.buttons != 0) {
      screen.dragFrame.SetPosition(mouse.x, mouse.y);
      screen.dragIcon.SetPosition(mouse.x, mouse.y);
    } else {
      // Dropped: only a slot takes it; anywhere else the drag just ends.
      if (onSlot) AssignFeature(program.live, hoveredSlot, screen.draggedFeature);
      screen.dragging = false;
      machine.pointerTaken = 0;
    }
  } else if ((mouse.buttons & 2) != 0 && onSlot) {
    (void)program.slotMenu.OpenForSlot(hoveredSlot, mouse.x, mouse.y);
    machine.pointerTaken = 1;
  } else if (mouse.buttons == 0) {
    const std::int32_t event = InputEventCode(0, machine.lastHandledButtons, 0, false);
    (void)program.titleBar.DispatchInput(event, mouse.x, mouse.y);
    if (screen.actionPanel) screen.actionPanel->DispatchInput(event, mouse.x, mouse.y);
    machine.pointerTaken = 0;
  } else {
    bool taken = program.titleBar.DispatchInput(UI_EVENT_PRESS, mouse.x, mouse.y);
    if (screen.actionPanel && screen.actionPanel->DispatchInput(UI_EVENT_PRESS, mouse.x, mouse.y)) taken = true;
    if (taken) machine.pointerTaken = 1;
    if (mouse.buttons == 1 && screen.hoverTarget != HOVER_NOTHING) {
      if (onSlot) {
        const int feature = program.live.record.SlotFeature(hoveredSlot);
        // A known feature's page takes over at once, ending this press for the screen. A
        // code this program does not know gets its message once, on the first frame only.
        if (FindFeature(feature) != nullptr || machine.lastHandledButtons == 0)
          OpenPageFromMainScreen(program, hoveredSlot, feature);
      } else {
        StartFeatureDrag(program.shell.uiAtlas, screen, screen.hoverTarget, mouse.x, mouse.y);
        machine.pointerTaken = 1;
      }
    }
  }
  machine.lastHandledButtons = mouse.buttons;
  return PointerUpdate(program.shell.quitRequested, machine.pointerTaken);
}

}  // namespace torq
