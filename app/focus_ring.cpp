// The keyboard focus ring: a rounded amber outline a few pixels outside the focused
// control, in the amber of the artwork's headings and lights, over a dark edge that keeps it
// visible on the light frames as on the dark panels.
#include "app/focus_ring.h"
#include "app/keyboard_focus.h"
#include "app/keyboard_input.h"
#include "app/main_screen.h"
#include "app/palette.h"
#include "app/program.h"
#include "app/title_bar.h"
#include "ui/draw.h"
#include "ui/ui_panel.h"

namespace torq {
namespace {

constexpr std::uint32_t kRingAmber = 0xFFFFB000;
constexpr std::uint32_t kRingEdge = 0xC0000000;
constexpr int kRingGap = 3;

struct Box {
  int left, top, width, height;
};

}  // namespace

// Two amber pixel rows and columns with their corners cut, inside a one-pixel dark edge.
void DrawFocusRing(const UIAtlas* atlas, int left, int top, int width, int height) {
  const int l = left - kRingGap, t = top - kRingGap;
  const int w = width + 2 * kRingGap, h = height + 2 * kRingGap;
  FillRect(atlas, l + 2, t - 1, w - 4, 1, kRingEdge);
  FillRect(atlas, l + 2, t + h, w - 4, 1, kRingEdge);
  FillRect(atlas, l - 1, t + 2, 1, h - 4, kRingEdge);
  FillRect(atlas, l + w, t + 2, 1, h - 4, kRingEdge);
  FillRect(atlas, l + 2, t, w - 4, 2, kRingAmber);
  FillRect(atlas, l + 2, t + h - 2, w - 4, 2, kRingAmber);
  FillRect(atlas, l, t + 2, 2, h - 4, kRingAmber);
  FillRect(atlas, l + w - 2, t + 2, 2, h - 4, kRingAmber);
  // The corners, rounded by one diagonal pixel each.
  FillRect(atlas, l + 1, t + 1, 1, 1, kRingAmber);
  FillRect(atlas, l + w - 2, t + 1, 1, 1, kRingAmber);
  FillRect(atlas, l + 1, t + h - 2, 1, 1, kRingAmber);
  FillRect(atlas, l + w - 2, t + h - 2, 1, 1, kRingAmber);
}

namespace {

void DrawRing(const UIAtlas* atlas, Box box) { DrawFocusRing(atlas, box.left, box.top, box.width, box.height); }

Box WidgetBox(const UIBase& widget) { return Box{widget.x, widget.y, widget.width, widget.height}; }

const UIBase* ButtonWithId(const UIPanel* panel, int id) {
  if (panel == nullptr) return nullptr;
  for (const UIBase* child = panel->FirstChild(); child != nullptr; child = child->next.get()) {
    if (child->id == id) return child;
  }
  return nullptr;
}

constexpr TitleButtonId kTitleButtonOrder[] = {TITLE_BUTTON_SUPPORT, TITLE_BUTTON_ABOUT, TITLE_BUTTON_MINIMISE,
                                               TITLE_BUTTON_CLOSE};

}  // namespace

void DrawMainScreenFocus(const Program& program) {
  const int target = program.focus.target;
  const UIAtlas* atlas = program.shell.uiAtlas;
  const MainScreenState& screen = program.mainScreen;
  if (FocusOnSlot(target)) {
    const SlotArea& area = screen.slotAreas[static_cast<std::size_t>(target - FOCUS_FIRST_SLOT)];
    DrawRing(atlas, Box{area.left, area.top, area.width, area.height});
    if (program.focus.carrying) {
      // The picked-up feature covers the slot it would be dropped on, as a dragged one does.
      const FeatureInfo& feature = Feature(program.focus.carriedFeature);
      DrawSprite(atlas, FRAME_SPRITE_GREEN_HOVER, area.left, area.top, 255);
      DrawSprite(atlas, feature.iconSprite, area.left, area.top, 255);
    }
    return;
  }
  if (FocusOnPalette(target)) {
    const ScreenPoint corner = PaletteEntryCorner(target - FOCUS_FIRST_PALETTE);
    DrawRing(atlas, Box{corner.x, corner.y, PALETTE_ENTRY_SIZE, PALETTE_ENTRY_SIZE});
    return;
  }
  const UIBase* button = nullptr;
  if (target == FOCUS_RESET) button = ButtonWithId(screen.actionPanel.get(), ACTION_BUTTON_RESET);
  if (target == FOCUS_WRITE) button = ButtonWithId(screen.actionPanel.get(), ACTION_BUTTON_WRITE);
  if (target >= FOCUS_FIRST_TITLE_BUTTON && target < FOCUS_TARGETS) {
    button = program.titleBar.Button(kTitleButtonOrder[target - FOCUS_FIRST_TITLE_BUTTON]);
  }
  if (button != nullptr) DrawRing(atlas, WidgetBox(*button));
}

}  // namespace torq
