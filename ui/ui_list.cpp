/*
 * Keeps a flat item array in which indent levels and flags form a tree, and turns pointer, wheel
 * and keyboard input into scrolling, selection and toggles. Scrolling counts visible rows, not
 * item indexes, so VisibleItem and Recount must skip the same items. Either scroll or thumbPos can
 * lead: ThumbToScroll follows a moved thumb, ScrollToThumb a changed row. Both need the maxScroll
 * and travel that Add and Recount renew. HandleInput leaves the hover, drag and help state that
 * Render later reads.
 */
#include "ui/ui_list.h"

#include <algorithm>

#include "ui/frame_requests.h"
#include "ui/ui_panel.h"

namespace torq {

// The scroll bar's quotients are rounded to single precision before they are multiplied, and
// products are truncated toward zero; the thumb lands on the same pixel as it always has.
namespace {
// The denominator must not be 0; callers test for that first.
[[nodiscard]] std::int32_t ScaledByRatio(std::int32_t numerator, std::int32_t denominator, std::int32_t factor) {
  const float ratio = static_cast<float>(numerator) / static_cast<float>(denominator);
  return static_cast<std::int32_t>(ratio * static_cast<float>(factor));
}
}  // namespace

UIList::UIList(const UIAtlas* /*atlas*/, std::int32_t listId, std::int32_t px, std::int32_t py, std::int32_t w,
               std::int32_t rowH, std::int32_t rowCount, std::int32_t itemCapacity, UIPanel* owner)
    : listX(px),
      listY(py),
      listWidth(w),
      listHeight(rowH * rowCount),
      capacity(std::max(itemCapacity, 0)),
      rows(rowCount),
      rowHeight(rowH),
      parent(owner) {
  kind = UI_KIND_LIST;
  id = listId;
  x = listX;
  y = listY;
  width = listWidth;
  height = listHeight;
  maxThumb = listHeight - 32;
  // Add refuses items beyond the capacity, so it never reallocates the array and references to
  // entries outlast it.
  items.reserve(static_cast<std::size_t>(capacity));
  LayOutScrollBar();
}

std::int32_t UIList::Add(const char* text) {
  if (count >= capacity) return -1;
  items.push_back(UIListItem{text, nullptr, nullptr, 0});
  ++count;
  visibleCount = count;
  maxScroll = std::max(count - rows, 0);
  LayOutScrollBar();
  return count - 1;
}

void UIList::SetData(std::int32_t index, void* pointer) {
  if (ValidIndex(index)) items[static_cast<std::size_t>(index)].data = pointer;
}

void UIList::SetHelp(std::int32_t index, const char* text) {
  if (ValidIndex(index)) items[static_cast<std::size_t>(index)].help = text;
}

void UIList::SetFlags(std::int32_t index, std::uint32_t itemFlags) {
  if (ValidIndex(index)) items[static_cast<std::size_t>(index)].flags = itemFlags;
}

void* UIList::GetData(std::int32_t index) const {
  return ValidIndex(index) ? items[static_cast<std::size_t>(index)].data : nullptr;
}

std::uint32_t UIList::GetFlags(std::int32_t index) const {
  return ValidIndex(index) ? items[static_cast<std::size_t>(index)].flags : 0;
}

// The thumb is to the bar as the rows are to the visible items: height 200, 10 rows and 40 visible
// items give 200 / 40 * 10 = 50, leaving a travel of 150. With 100 items the result of 20 is
// raised to minThumb, 32. Except for an empty list, thumbPos is left for the caller to correct.
void UIList::LayOutScrollBar() {
  trackX = listX + listWidth - trackWidth;
  if (count == 0) {
    thumbLength = minThumb;
    thumbPos = 0;
    travel = listHeight - thumbLength;
    return;
  }
  // With every item hidden there is nothing to divide by; the thumb then fills the bar.
  const std::int32_t length = visibleCount > 0 ? ScaledByRatio(listHeight, visibleCount, rows) : listHeight;
  if (length < minThumb) {
    thumbLength = minThumb;
  } else {
    thumbLength = std::min(length, maxThumb);
  }
  travel = listHeight - thumbLength;
}

// With travel 150 and maxScroll 30, a thumb at 75 gives scroll 15. The thumb keeps its exact pixel
// instead of snapping to a row, so a drag stays smooth.
void UIList::ThumbToScroll() {
  thumbPos = std::clamp(thumbPos, 0, std::max(travel, 0));
  scroll = travel > 0 ? ScaledByRatio(thumbPos, travel, maxScroll) : 0;
}

void UIList::ScrollToThumb() {
  scroll = std::clamp(scroll, 0, maxScroll);
  thumbPos = maxScroll > 0 ? ScaledByRatio(scroll, maxScroll, travel) : 0;
}

// The index must be valid; the result may equal count. For levels 0, 1, 2, 0 with the first item
// collapsed, the step from 0 goes to 3. Hidden flags are left to the caller.
std::int32_t UIList::NextAfter(std::int32_t index) const {
  const std::uint32_t flags = items[static_cast<std::size_t>(index)].flags;
  std::int32_t following = index + 1;
  if ((flags & LIST_ITEM_COLLAPSED) != 0) {
    const std::uint32_t level = flags & LIST_ITEM_LEVEL;
    while (following < count && (items[static_cast<std::size_t>(following)].flags & LIST_ITEM_LEVEL) > level) {
      ++following;
    }
  }
  return following;
}

std::int32_t UIList::VisibleItem(std::int32_t k) const {
  if (k < 0) return -1;
  std::int32_t seen = 0;
  for (std::int32_t i = 0; i < count;) {
    // A hidden item is passed over alone: deeper items after it are still visited, even if it is
    // collapsed.
    if ((items[static_cast<std::size_t>(i)].flags & LIST_ITEM_HIDDEN) != 0) {
      ++i;
      continue;
    }
    if (seen == k) return i;
    ++seen;
    i = NextAfter(i);
  }
  return -1;
}

void UIList::Recount() {
  std::int32_t shown = 0;
  for (std::int32_t i = 0; i < count;) {
    if ((items[static_cast<std::size_t>(i)].flags & LIST_ITEM_HIDDEN) != 0) {
      ++i;
      continue;
    }
    ++shown;
    i = NextAfter(i);
  }
  visibleCount = shown;
  maxScroll = std::max(visibleCount - rows, 0);
  // The layout comes first because both conversions divide by its results. The first then derives
  // scroll from the old thumb pixel, and the second snaps the thumb to that whole row.
  LayOutScrollBar();
  ThumbToScroll();
  ScrollToThumb();
}

void UIList::ClickItem(std::int32_t item) {
  UIListItem& entry = items[static_cast<std::size_t>(item)];
  if ((entry.flags & LIST_ITEM_EXPANDABLE) != 0) {
    entry.flags ^= LIST_ITEM_COLLAPSED;
    // Recount recomputes scroll from the thumb, which would shift the rows under the pointer, so
    // the old row is put back as far as the new maxScroll allows.
    const std::int32_t kept = scroll;
    Recount();
    scroll = std::min(kept, maxScroll);
  }
  if ((entry.flags & LIST_ITEM_CHECKABLE) != 0) {
    const std::int32_t requested = (entry.flags & LIST_ITEM_CHECKED) != 0 ? 0 : 1;
    // The rule is asked before the flag changes; a refusal keeps the mark, but the item is still
    // selected below.
    if (!checkRule || checkRule(item, requested)) entry.flags ^= LIST_ITEM_CHECKED;
  }
  selected = item;
}

void UIList::MoveSelection(std::int32_t steps) {
  if (visibleCount <= 0) return;
  std::int32_t row = -1;
  for (std::int32_t k = 0; k < visibleCount; ++k) {
    if (VisibleItem(k) == selected) {
      row = k;
      break;
    }
  }
  // A selection that is none, hidden or inside a collapsed group has no row and goes to the first
  // one, whatever steps is. Otherwise the move stops at either end.
  row = row < 0 ? 0 : std::clamp(row + steps, 0, visibleCount - 1);
  selected = VisibleItem(row);
  keyboardHelp = true;
  helpItem = selected;
  helpShown = false;
  helpFrames = 0;
  if (row < scroll) {
    scroll = row;
  } else if (row >= scroll + rows) {
    // Scrolls just far enough to make the row the last one shown: with 10 rows, row 15 gives
    // scroll 6.
    scroll = row - rows + 1;
  }
  ScrollToThumb();
}

void UIList::ClickSelected() {
  if (ValidIndex(selected)) ClickItem(selected);
}

// Returns true only while the thumb is dragged, including the frame that ends the drag. Clicks,
// paging and the wheel return false, so a panel goes on offering the event to its other children.
bool UIList::HandleInput(std::int32_t event, std::int32_t px, std::int32_t py) {
  if (!Active()) return false;
  const std::int32_t relY = py - listY;

  const bool onBar = px >= trackX && px <= trackX + trackWidth && relY >= 0 && relY <= listHeight;
  const bool aboveThumb = onBar && relY < thumbPos;
  const bool belowThumb = onBar && relY > thumbPos + thumbLength;
  const bool onThumb = onBar && !aboveThumb && !belowThumb;
  thumbHot = onThumb;

  // A held button on the bar beside the thumb pages once per frame for as long as it stays
  // held there.
  if (!thumbDragging && event == UI_EVENT_PRESS) {
    if (onThumb) {
      // Keeps the grabbed point under the pointer: a thumb at 40 pressed at 52 stores -12, and a
      // pointer at 60 then puts it at 48.
      grabOffset = thumbPos - relY;
      thumbDragging = true;
      thumbDown = true;
      if (parent != nullptr) parent->capture = this;
    } else if (aboveThumb) {
      // One thumb length is about one page: 50 of 150 pixels at maxScroll 30 is 10 rows. Once
      // paging brings the thumb under the held pointer, the next press frame starts a drag.
      thumbPos -= thumbLength;
      ThumbToScroll();
    } else if (belowThumb) {
      thumbPos += thumbLength;
      ThumbToScroll();
    }
  }

  bool result = false;
  if (thumbDragging) {
    result = true;
    thumbPos = grabOffset + relY;
    ThumbToScroll();
    // Any release ends the drag, also one that arrives with a wheel flag added: otherwise the
    // thumb would go on following a pointer whose button is up.
    if ((event & UI_EVENT_KIND_MASK) == UI_EVENT_RELEASE) {
      if (parent != nullptr && parent->capture == this) parent->capture = nullptr;
      thumbDragging = false;
      thumbDown = false;
    }
  }

  const bool inItems = px >= listX && px < trackX && py >= listY && py <= listY + listHeight;
  if (inItems) {
    if (!thumbDragging) {
      if ((event & UI_EVENT_WHEEL_UP) != 0) {
        scroll -= 1;
        ScrollToThumb();
      }
      if ((event & UI_EVENT_WHEEL_DOWN) != 0) {
        scroll += 1;
        ScrollToThumb();
      }
    }
    // The bottom edge counts as inside, so the clamp is needed: 200 / 20 gives row 10, which
    // becomes 9 in a list of 10 rows.
    const std::int32_t row = std::clamp(rowHeight > 0 ? relY / rowHeight : 0, 0, std::max(rows - 1, 0));
    hovered = VisibleItem(scroll + row);

    // Only the first frame of a press clicks; holding the button does not repeat it.
    if (!thumbDragging && event == UI_EVENT_PRESS && lastEvent != UI_EVENT_PRESS) {
      if (hovered >= 0) {
        ClickItem(hovered);
      } else {
        selected = -1;
      }
    }

    if (keyboardHelp) {
      keyboardHelp = false;
      // No hovered value is -2, so the comparison below fails and the pointer's countdown starts
      // afresh.
      helpItem = -2;
    }
    if (hovered == helpItem) {
      helpFrames = std::min(helpFrames + 1, helpDelay);
      if (helpFrames >= helpDelay) helpShown = true;
      if (!helpShown) RequestNextFrame();  // the help is still counting down
    } else {
      helpItem = hovered;
      helpShown = false;
      helpFrames = 0;
      RequestNextFrame();  // the countdown starts with the next frame
    }
  } else if (keyboardHelp) {
    hovered = -1;
    helpFrames = std::min(helpFrames + 1, helpDelay);
    if (helpFrames >= helpDelay) helpShown = true;
  } else {
    hovered = -1;
    helpItem = -2;
    helpShown = false;
    helpFrames = 0;
  }

  // Also stored when the pointer is off the items, so a button held down elsewhere and moved onto
  // them does not click.
  lastEvent = event;
  return result;
}

void UIList::Render(const UIDrawContext& /*context*/) {
  if (!drawCallback) return;
  // One local request is reused for each part, so the callback must copy whatever it wants to
  // keep.
  UIDrawRequest request{LIST_PART_FRAME, listX, listY, listWidth, listHeight, -1, nullptr};
  drawCallback(&request);

  const char* help = nullptr;
  std::int32_t helpRowTop = listY;
  std::int32_t rowTop = listY;
  std::int32_t item = VisibleItem(scroll);
  for (std::int32_t drawn = 0; drawn < rows && item >= 0 && item < count; ++drawn) {
    const UIListItem& entry = items[static_cast<std::size_t>(item)];
    std::int32_t part = LIST_PART_ITEM;
    if (item == selected) part |= LIST_PART_SELECTED;
    if (item == hovered) part |= LIST_PART_HOT;
    if (helpShown && item == helpItem) {
      // Help is taken only from a row being drawn, so an item scrolled out of view shows none.
      help = entry.help;
      helpRowTop = rowTop;
    }
    request = UIDrawRequest{part, listX, rowTop, listWidth, rowHeight, item, entry.text};
    drawCallback(&request);
    rowTop += rowHeight;
    // The next visible item: skip hidden ones and whatever a collapsed group holds.
    item = NextAfter(item);
    while (item < count && (items[static_cast<std::size_t>(item)].flags & LIST_ITEM_HIDDEN) != 0) ++item;
  }

  request = UIDrawRequest{LIST_PART_TRACK, trackX, listY, trackWidth, listHeight, -1, nullptr};
  drawCallback(&request);
  // Compares all items, not just visible ones, so collapsing groups does not remove the thumb.
  if (count > rows) {
    std::int32_t part = LIST_PART_THUMB;
    if (thumbDown) {
      part |= LIST_PART_SELECTED;
    } else if (thumbHot) {
      part |= LIST_PART_HOT;
    }
    request = UIDrawRequest{part, trackX, listY + thumbPos, trackWidth, thumbLength, -1, nullptr};
    drawCallback(&request);
  }
  // Requested last, so that the help can cover the rows and the bar.
  if (help != nullptr) {
    request = keyboardHelp ? UIDrawRequest{LIST_PART_HELP, listX, helpRowTop, listWidth, rowHeight, helpItem, help}
                           : UIDrawRequest{LIST_PART_HELP, listX, listY, listWidth, rowHeight, -1, help};
    drawCallback(&request);
  }
}

}  // namespace torq
