/*
 * Lays out, opens, hit-tests and draws a slot's popup menu and the colour picker beside it.
 * Opening for a slot first sets the title and row kinds, then measures the rows with the small
 * font, so preparation has to come before Open. Each pointer sample that gets through works out
 * the highlight and hovered swatch afresh, and a left press passes the chosen row to ChooseRow
 * before the menu closes. Hit testing, picker placement and drawing each add up row heights from
 * the top, so a change to the heights must reach all three.
 */
#include "app/context_menu.h"

#include <algorithm>

#include "app/palette.h"
#include "app/profile_commands.h"
#include "app/program_constants.h"
#include "config/configuration_record.h"
#include "platform/engine/hge_font.h"
#include "ui/draw.h"

namespace torq {
namespace {

constexpr std::uint32_t kMenuShadow = 0x50000000;
constexpr std::uint32_t kMenuBody = 0xFF303030;
constexpr std::uint32_t kMenuOutline = 0xFF000000;
constexpr std::uint32_t kSeparatorColour = 0xFF101010;
constexpr std::uint32_t kHighlightBar = 0xFFA0A000;
constexpr std::uint32_t kSwatchHoverOutline = 0xFFFFFF00;
constexpr std::uint32_t kArrowColour = 0xFFFFFFFF;

// Positions matter here: the MenuRow values index this table, so MENU_ROW_TOGGLE_F1 = 4 is the
// fifth entry. Inserting or moving a row means renumbering them. Row 0's text is only the fallback
// title.
constexpr std::array<MenuItem, MENU_ROWS> kInitialRows = {{
    {MENU_ROW_TITLE, "Context title"},
    {MENU_ROW_SEPARATOR, ""},
    {MENU_ROW_COMMAND, "Not active"},
    {MENU_ROW_SEPARATOR, ""},
    {MENU_ROW_COMMAND, "Press F1 to toggle feature"},
    {MENU_ROW_COMMAND, "Hold F1 to activate feature"},
    {MENU_ROW_SEPARATOR, ""},
    {MENU_ROW_COMMAND, "Press F2 to toggle feature"},
    {MENU_ROW_COMMAND, "Hold F2 to activate feature"},
    {MENU_ROW_SEPARATOR, ""},
    {MENU_ROW_COMMAND, "Always active"},
    {MENU_ROW_SEPARATOR, ""},
    {MENU_ROW_PICKER, "Adjust icon color"},
    {MENU_ROW_SEPARATOR, ""},
    {MENU_ROW_COMMAND, "Load profile"},
    {MENU_ROW_COMMAND, "Save profile"},
    {MENU_ROW_SEPARATOR, ""},
    {MENU_ROW_COMMAND, "Reset feature to default setting"},
}};

std::uint32_t RowTextColour(int kind) {
  switch (kind) {
    case MENU_ROW_DISABLED: return 0xA07F7F7F;
    case MENU_ROW_TITLE: return 0xFFFFFF00;
    default: return 0xFFFFFFFF;
  }
}

// Without a font, text rows have height 0: they take no space and the pointer cannot hit them.
int LineHeight(hgeFont* font) { return font != nullptr ? static_cast<int>(font->GetHeight()) : 0; }

int TextWidth(hgeFont* font, const char* text) {
  return font != nullptr ? static_cast<int>(font->GetStringWidth(text)) : 0;
}

int RowHeight(const MenuItem& item, int lineHeight) {
  return item.rowKind == MENU_ROW_SEPARATOR ? MENU_SEPARATOR_HEIGHT : lineHeight;
}

}  // namespace

// Acts on the slot stored by Prepare. The colour row also reads hoveredSwatch, so callers must
// choose before anything resets it.
void ContextMenu::ChooseRow(int row) {
  LiveConfiguration& live = live_;
  const int slot = state_.menuSlot;
  switch (row) {
    case MENU_ROW_NOT_ACTIVE: SetActivationMode(live, slot, MODE_NOT_ACTIVE); break;
    case MENU_ROW_TOGGLE_F1: SetActivationMode(live, slot, MODE_TOGGLE_F1); break;
    case MENU_ROW_HOLD_F1: SetActivationMode(live, slot, MODE_HOLD_F1); break;
    case MENU_ROW_TOGGLE_F2: SetActivationMode(live, slot, MODE_TOGGLE_F2); break;
    case MENU_ROW_HOLD_F2: SetActivationMode(live, slot, MODE_HOLD_F2); break;
    case MENU_ROW_ALWAYS_ACTIVE: SetActivationMode(live, slot, MODE_ALWAYS_ACTIVE); break;
    case MENU_ROW_ICON_COLOUR: SetIconColour(live, slot, state_.hoveredSwatch); break;
    case MENU_ROW_LOAD_PROFILE: commands_.LoadProfile(); break;
    case MENU_ROW_SAVE_PROFILE: commands_.SaveProfile(); break;
    case MENU_ROW_RESET_FEATURE: commands_.ResetFeature(slot); break;
    default: break;
  }
}

namespace {

// The menu and its colour picker share one look: a shadow offset down and right, the body,
// a black outline.
void DrawMenuBox(const UIAtlas* atlas, int left, int top, int width, int height) {
  FillRect(atlas, left + 8, top + 8, width, height, kMenuShadow);
  FillRect(atlas, left, top, width, height, kMenuBody);
  DrawRect(atlas, left, top, width, height, kMenuOutline);
}

// The picker overlaps the menu's right edge by 5 pixels, leaving no gap to cross: a menu at 100
// with width 200 puts it at 295.
void PlacePicker(ContextMenuState& menu, int row, int rowTop, int lineHeight) {
  menu.pickerLeft = menu.left + menu.width - 5;
  menu.pickerTop = rowTop - 4;
  menu.pickerWidth = PICKER_WIDTH;
  menu.pickerHeight = lineHeight + 50;
  menu.pickerItem = row;
  menu.pickerOpen = true;
  // The fallback position is a literal, so it does not follow kWindowWidth or PICKER_WIDTH when
  // those change.
  if (menu.pickerLeft + PICKER_WIDTH >= kWindowWidth - 5) menu.pickerLeft = 723;
}

bool Inside(int px, int py, int left, int top, int width, int height) {
  return px >= left && px < left + width && py >= top && py < top + height;
}

}  // namespace

ContextMenu::ContextMenu(const ShellState& shell, LiveConfiguration& live, SlotMenuCommands& commands)
    : shell_(shell), live_(live), commands_(commands) {
  state_.items = kInitialRows;
}

void ContextMenu::Prepare(int slot) {
  ContextMenuState& menu = state_;
  menu.menuSlot = slot;
  const int index = live_.record.SlotFeature(slot);
  const FeatureInfo* feature = FindFeature(index);
  // Only the pointer is kept, so the feature's name must outlive its use in the menu.
  menu.items[0].text = feature != nullptr ? feature->name : kInitialRows[0].text;
  // The rows still carry the kinds set for the previous slot. Without this reset, a row disabled
  // for one feature would stay disabled for the next.
  for (int row : {MENU_ROW_TOGGLE_F1, MENU_ROW_HOLD_F1, MENU_ROW_TOGGLE_F2, MENU_ROW_HOLD_F2, MENU_ROW_ALWAYS_ACTIVE}) {
    menu.items[row].rowKind = MENU_ROW_COMMAND;
  }
  if (index == FEATURE_COMBO_SEQUENCES || index == FEATURE_CUSTOM_IMAGE) {
    // These features are either off or always on: the controller cannot switch them.
    for (int row : {MENU_ROW_TOGGLE_F1, MENU_ROW_HOLD_F1, MENU_ROW_TOGGLE_F2, MENU_ROW_HOLD_F2}) {
      menu.items[row].rowKind = MENU_ROW_DISABLED;
    }
  } else if (index == FEATURE_BUTTON_REMAPPING) {
    // A remap can be toggled but not held.
    menu.items[MENU_ROW_HOLD_F1].rowKind = MENU_ROW_DISABLED;
    menu.items[MENU_ROW_HOLD_F2].rowKind = MENU_ROW_DISABLED;
  }
}

void ContextMenu::Open(int x, int y) {
  ContextMenuState& menu = state_;
  hgeFont* font = shell_.smallFont;
  const int lineHeight = LineHeight(font);
  int width = MENU_MIN_WIDTH;
  // The 10 is 5 pixels above the rows and 5 below. With a line height of 18, 11 text rows and 7
  // separators give 10 + 198 + 112 = 320.
  int height = 10;
  for (const MenuItem& item : menu.items) {
    // Text is drawn 12 pixels in, so the 26 leaves 14 to its right. The widest text decides once
    // it passes 174 pixels.
    if (item.rowKind != MENU_ROW_SEPARATOR) width = std::max(width, TextWidth(font, item.text) + 26);
    height += RowHeight(item, lineHeight);
  }
  if (x + width >= kWindowWidth) x = kWindowWidth - 5 - width;
  if (y + height >= kWindowHeight) y = kWindowHeight - 5 - height;
  menu.left = x;
  menu.top = y;
  menu.width = width;
  menu.height = height;
  menu.menuOpen = true;
  menu.pickerOpen = false;
  menu.highlightedItem = -2;
  menu.hoveredSwatch = -1;
}

bool ContextMenu::OpenForSlot(int slot, int x, int y) {
  // Refused before Prepare, so a failed open leaves the previous menu state untouched.
  if (FindFeature(live_.record.SlotFeature(slot)) == nullptr) return false;
  Prepare(slot);
  Open(x, y);
  return true;
}

void ContextMenu::OpenFromKeyboard(int slot, int x, int y) {
  if (!OpenForSlot(slot, x, y)) return;
  // Must follow the open, which resets the highlight to -2. Noting the pointer then stops a
  // resting mouse from clearing it on the next Input.
  state_.highlightedItem = MENU_ROW_NOT_ACTIVE;
  NoteKeyboardPointer();
}

void ContextMenu::NoteKeyboardPointer() {
  state_.keyboardDriven = true;
  state_.keyboardPointerX = shell_.mouse.x;
  state_.keyboardPointerY = shell_.mouse.y;
}

void ContextMenu::OpenPicker(int row) {
  ContextMenuState& menu = state_;
  const int lineHeight = LineHeight(shell_.smallFont);
  // Starts at the menu's top edge, as the hit rows in Input do, so both ways of opening agree. For
  // row 12 with a line height of 18, seven text rows and five separators put rowTop 206 pixels
  // down.
  int rowTop = menu.top;
  for (int above = 0; above < row && above < MENU_ROWS; ++above) rowTop += RowHeight(menu.items[above], lineHeight);
  PlacePicker(menu, row, rowTop, lineHeight);
}

void ContextMenu::Close() {
  state_.menuOpen = false;
  state_.pickerOpen = false;
}

void ContextMenu::Input(const MouseSample& mouse) {
  ContextMenuState& menu = state_;
  if (!menu.menuOpen) return;
  const int x = mouse.x;
  const int y = mouse.y;
  const bool leftAlone = mouse.buttons == 1;
  if (menu.keyboardDriven) {
    // A resting pointer with no button leaves the keyboard's highlight alone. A move or press ends
    // that, and the same sample is then handled as usual.
    if (mouse.buttons == 0 && x == menu.keyboardPointerX && y == menu.keyboardPointerY) return;
    menu.keyboardDriven = false;
  }
  menu.highlightedItem = -2;
  menu.hoveredSwatch = -1;

  // The picker is tested before the menu because it is drawn over the menu's edge and must win
  // where they overlap.
  if (menu.pickerOpen && Inside(x, y, menu.pickerLeft, menu.pickerTop, menu.pickerWidth, menu.pickerHeight)) {
    menu.highlightedItem = menu.pickerItem;
    for (int column = 0; column < PICKER_COLUMNS; ++column) {
      // A column owns 32 pixels, the 28 of its swatch and the 4 after it, so offset 70 falls in
      // column 2. Offsets 0 to 5 and 294 to 295 belong to no column and leave -1.
      const int columnLeft = menu.pickerLeft + 6 + 32 * column;
      if (x >= columnLeft && x < columnLeft + 32) {
        // The lower row starts below the middle line; the middle line itself still belongs
        // to the upper row (with the usual line height it is the last pixel row of its swatches).
        menu.hoveredSwatch = y > menu.pickerTop + menu.pickerHeight / 2 ? column + PICKER_COLUMNS : column;
        break;
      }
    }
    if (leftAlone) {
      // A click between two swatches stores -1, which draws as the first colour.
      ChooseRow(menu.pickerItem);
      Close();
      return;
    }
    // Over a swatch the rows underneath are not tested, since hitting one of them would close the
    // picker.
    if (menu.hoveredSwatch != -1) return;
  }

  if (x >= menu.left && x < menu.left + menu.width) {
    menu.highlightedItem = -1;
    // The hit rows start at the menu's top edge, five pixels above where the rows are drawn.
    const int lineHeight = LineHeight(shell_.smallFont);
    int rowTop = menu.top;
    for (int row = 0; row < MENU_ROWS; ++row) {
      const MenuItem& item = menu.items[row];
      const int rowHeight = RowHeight(item, lineHeight);
      if (y >= rowTop && y < rowTop + rowHeight) {
        // A row under the pointer puts the picker away, and the picker row places it again in the
        // same pass. Moving out sideways hits no row, so the picker stays open.
        menu.pickerOpen = false;
        // Relies on the order of MenuRowKind: commands (3) and the picker row (4) light up, while
        // separators, disabled rows and titles do not.
        if (item.rowKind >= MENU_ROW_COMMAND) menu.highlightedItem = row;
        if (item.rowKind == MENU_ROW_PICKER) PlacePicker(menu, row, rowTop, lineHeight);
        break;
      }
      rowTop += rowHeight;
    }
  }

  if (leftAlone) {
    // -2 means outside both boxes and closes the menu; -1 keeps it open. The picker row itself is
    // not chosen by a click, as its colour comes from a swatch.
    if (menu.highlightedItem == -2) {
      Close();
    } else if (menu.highlightedItem >= 0 && menu.items[menu.highlightedItem].rowKind == MENU_ROW_COMMAND) {
      ChooseRow(menu.highlightedItem);
      Close();
    }
  }
}

void ContextMenu::Draw() const {
  const ContextMenuState& menu = state_;
  if (!menu.menuOpen) return;
  hgeFont* font = shell_.smallFont;
  const UIAtlas* atlas = shell_.uiAtlas;
  const int lineHeight = LineHeight(font);
  DrawMenuBox(atlas, menu.left, menu.top, menu.width, menu.height);
  int y = menu.top + 5;
  for (int row = 0; row < MENU_ROWS; ++row) {
    const MenuItem& item = menu.items[row];
    if (item.rowKind == MENU_ROW_SEPARATOR) {
      // The 2-pixel line sits in the middle of the 16-pixel row, with 7 pixels above and 7 below.
      FillRect(atlas, menu.left + 8, y + 7, menu.width - 16, 2, kSeparatorColour);
      y += MENU_SEPARATOR_HEIGHT;
      continue;
    }
    if (row == menu.highlightedItem && item.rowKind >= MENU_ROW_COMMAND) {
      FillRect(atlas, menu.left + 4, y, menu.width - 8, lineHeight, kHighlightBar);
    }
    if (font != nullptr) {
      font->SetColor(RowTextColour(item.rowKind));
      font->Render(static_cast<float>(menu.left + 12), static_cast<float>(y), HGETEXT_LEFT, item.text);
    }
    if (item.rowKind == MENU_ROW_PICKER) {
      const int arrowX = menu.left + menu.width - 20;
      // Seven upright lines shrink into a triangle pointing right: the first runs from y + 4 to y
      // + 18, the last from y + 10 to y + 12.
      for (int k = 0; k < 7; ++k) DrawLine(atlas, arrowX + k, y + 4 + k, arrowX + k, y + 18 - k, kArrowColour);
    }
    y += lineHeight;
  }
  if (!menu.pickerOpen) return;
  DrawMenuBox(atlas, menu.pickerLeft, menu.pickerTop, menu.pickerWidth, menu.pickerHeight);
  for (int colour = 0; colour < ICON_COLOURS; ++colour) {
    // Must match the columns Input tests. Colour 11 is column 2 of the lower row, drawn at offset
    // 70, 38.
    const int swatchX = menu.pickerLeft + 6 + 32 * (colour % PICKER_COLUMNS);
    const int swatchY = menu.pickerTop + (colour < PICKER_COLUMNS ? 6 : 38);
    FillRect(atlas, swatchX, swatchY, 28, 28, IconColourFor(colour).swatch);
    DrawRect(atlas, swatchX, swatchY, 28, 28, colour == menu.hoveredSwatch ? kSwatchHoverOutline : kMenuOutline);
  }
}

}  // namespace torq
