// An owner-drawn scrolling list: items with indent levels, collapsible groups, check marks,
// a scroll bar and a help text that shows once the pointer has rested on an item. The list
// draws nothing itself; it hands each part to its owner's draw callback.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/ui_base.h"

namespace torq {

class UIPanel;

constexpr std::uint32_t LIST_ITEM_LEVEL = 0x000000FF;
constexpr std::uint32_t LIST_ITEM_CHECKED = 0x00800000;
constexpr std::uint32_t LIST_ITEM_CHECKABLE = 0x01000000;
constexpr std::uint32_t LIST_ITEM_COLLAPSED = 0x02000000;
constexpr std::uint32_t LIST_ITEM_EXPANDABLE = 0x04000000;
constexpr std::uint32_t LIST_ITEM_HIDDEN = 0x08000000;

constexpr std::int32_t LIST_PART_FRAME = 1;
constexpr std::int32_t LIST_PART_TRACK = 2;
constexpr std::int32_t LIST_PART_THUMB = 4;
constexpr std::int32_t LIST_PART_ITEM = 8;
constexpr std::int32_t LIST_PART_SELECTED = 0x10;
constexpr std::int32_t LIST_PART_HOT = 0x20;
constexpr std::int32_t LIST_PART_HELP = 0x40;

struct UIListItem {
  const char* text = nullptr;  // the owner's
  void* data = nullptr;        // the owner's
  const char* help = nullptr;  // the owner's
  std::uint32_t flags = 0;
};

struct UIDrawRequest {
  std::int32_t part = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
  std::int32_t index = -1;
  const char* text = nullptr;
};

using UIListDrawCallback = std::function<void(const UIDrawRequest*)>;
// (item index, requested state 0 or 1) -> whether the check mark may change.
using UIListCheckRule = std::function<bool(std::int32_t, std::int32_t)>;

class UIList : public UIBase {
 public:
  // `owner` is the panel whose capture the list holds while its thumb is dragged.
  // The list draws through its draw callback only: atlas is not used.
  UIList(const UIAtlas* atlas, std::int32_t listId, std::int32_t px, std::int32_t py, std::int32_t w, std::int32_t rowH,
         std::int32_t rowCount, std::int32_t itemCapacity, UIPanel* owner);

  void SetDrawCallback(UIListDrawCallback draw) { drawCallback = std::move(draw); }
  void SetCheckRule(UIListCheckRule rule) { checkRule = std::move(rule); }
  void SetHelpDelay(std::int32_t events) { helpDelay = events; }

  // Appends an item and returns its index, or -1 when the list is full. Every item counts
  // as visible until Recount.
  [[nodiscard]] std::int32_t Add(const char* text);
  void SetData(std::int32_t index, void* pointer);
  void SetHelp(std::int32_t index, const char* text);
  void SetFlags(std::int32_t index, std::uint32_t itemFlags);
  [[nodiscard]] std::int32_t GetCount() const { return count; }
  [[nodiscard]] void* GetData(std::int32_t index) const;
  [[nodiscard]] std::uint32_t GetFlags(std::int32_t index) const;

  // Counts the visible items again after flags changed and puts the thumb where the
  // resulting scroll belongs.
  void Recount();

  // The k-th visible item (from 0), or -1 when there are not that many.
  [[nodiscard]] std::int32_t VisibleItem(std::int32_t k) const;

  bool HandleInput(std::int32_t event, std::int32_t px, std::int32_t py) override;
  void Render(const UIDrawContext& context) override;

  // The keyboard: the selection moves by `steps` visible rows (from none to the first),
  // scrolled into view, and its help shows after the delay as a hovered item's does; Space
  // acts on the selected item as a click on it does. The help request of a selected item
  // carries its index and its row's place, for the owner to draw the help beside the row.
  void MoveSelection(std::int32_t steps);
  void ClickSelected();

  std::int32_t listX = 0;
  std::int32_t listY = 0;
  std::int32_t listWidth = 0;
  std::int32_t listHeight = 0;
  std::int32_t selected = -1;
  std::int32_t hovered = -1;
  std::int32_t count = 0;
  std::int32_t capacity = 0;
  std::int32_t rows = 0;
  std::int32_t visibleCount = 0;
  std::int32_t rowHeight = 0;
  std::int32_t scroll = 0;
  std::int32_t maxScroll = 0;
  std::int32_t lastEvent = -1;
  std::int32_t helpItem = -1;  // -2 once the pointer has left the items
  std::int32_t helpFrames = 0;
  std::int32_t helpDelay = 60;
  std::int32_t trackX = 0;
  std::int32_t thumbPos = 0;
  std::int32_t trackWidth = 24;
  std::int32_t thumbLength = 0;
  std::int32_t minThumb = 32;
  std::int32_t maxThumb = 0;
  std::int32_t travel = 0;
  std::int32_t grabOffset = 0;
  bool thumbDragging = false;
  bool thumbHot = false;
  bool thumbDown = false;
  bool helpShown = false;
  // The help belongs to the item the keyboard selected, not to the pointer, until the
  // pointer comes onto the items.
  bool keyboardHelp = false;
  std::vector<UIListItem> items;
  UIPanel* parent = nullptr;
  UIListDrawCallback drawCallback;
  UIListCheckRule checkRule;

 private:
  void LayOutScrollBar();
  void ThumbToScroll();
  void ScrollToThumb();
  [[nodiscard]] bool ValidIndex(std::int32_t index) const { return index >= 0 && index < count; }
  // The index after `index` and the items its collapsed group hides.
  [[nodiscard]] std::int32_t NextAfter(std::int32_t index) const;
  void ClickItem(std::int32_t item);
};

}  // namespace torq
