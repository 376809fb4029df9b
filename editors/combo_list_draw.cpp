/*
 * Draws the combo list one part per call and keeps nothing between calls. DrawComboListPart strips
 * the state bits from the part code to choose a branch, but passes the request on unchanged,
 * because the thumb and row painters still read those bits to pick their colours. What a row shows
 * comes from two places: its flags are asked of the list at drawing time, while its text and
 * rectangle come with the request.
 */
#include "editors/combo_list_draw.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/engine/hge_font.h"
#include "ui/draw.h"

namespace torq {
namespace {

constexpr int kFrameStyle = 2;
constexpr int kFrameMargin = 10;
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kAmber = 0xFFFFC000;
constexpr std::uint32_t kThumbHot = 0xFFFFDC00;
constexpr std::uint32_t kThumbHeld = 0xFFFFA000;
constexpr std::uint32_t kGripLight = 0xFFFFF000;
constexpr std::uint32_t kGripDark = 0xFFFF8C00;
constexpr std::uint32_t kRowHot = 0xFF606060;
constexpr std::uint32_t kHelpFill = 0xFF303030;
constexpr std::int32_t kExpandedRect = 140, kCollapsedRect = 141;
constexpr std::int32_t kUncheckedRect = 138, kCheckedRect = 139;
constexpr int kHelpPadding = 22;
constexpr int kHelpBelowPointer = 25;
constexpr int kHelpLeftLimit = 5;

void Text(hgeFont& font, int x, int y, std::uint32_t colour, const char* text) {
  font.SetColor(colour);
  font.Render(static_cast<float>(x), static_cast<float>(y), HGETEXT_LEFT, text);
}

void DrawThumb(const UIAtlas* atlas, const UIDrawRequest& r) {
  // Hot is tested first, so a thumb that is both hot and selected gets the hot colour.
  const std::uint32_t fill = (r.part & LIST_PART_HOT) != 0        ? kThumbHot
                             : (r.part & LIST_PART_SELECTED) != 0 ? kThumbHeld
                                                                  : kAmber;
  FillRect(atlas, r.x + 2, r.y + 2, r.w - 5, r.h - 5, fill);
  // Grip lines across the middle of the thumb.
  const int m = r.y + r.h / 2;
  // Each grip is a light line with a dark one right below it. For y = 100 and h = 40 the middle is
  // 120, so the pairs fall on 117/118 and 123/124.
  const int left = r.x + 6, right = r.x + r.w - 7;
  DrawLine(atlas, left, m - 3, right, m - 3, kGripLight);
  DrawLine(atlas, left, m + 3, right, m + 3, kGripLight);
  DrawLine(atlas, left, m - 2, right, m - 2, kGripDark);
  DrawLine(atlas, left, m + 4, right, m + 4, kGripDark);
}

void DrawItem(const UIAtlas* atlas, const UIDrawRequest& r, const UIList& list, hgeFont& font) {
  const std::uint32_t flags = list.GetFlags(r.index);
  if ((flags & LIST_ITEM_HIDDEN) != 0) return;
  if ((r.part & LIST_PART_HOT) != 0) FillRect(atlas, r.x - 2, r.y - 2, r.w, r.h, kRowHot);
  if ((flags & LIST_ITEM_EXPANDABLE) != 0)
    DrawSprite(atlas, (flags & LIST_ITEM_COLLAPSED) != 0 ? kCollapsedRect : kExpandedRect, r.x + 1, r.y + 3, 255);
  if ((flags & LIST_ITEM_CHECKABLE) != 0)
    DrawSprite(atlas, (flags & LIST_ITEM_CHECKED) != 0 ? kCheckedRect : kUncheckedRect, r.x + 10, r.y + 3, 255);
  if (r.text == nullptr) return;
  // The level is kept in the flag bits under this mask and indents by 12 pixels: level 0 text
  // starts at x + 18, level 1 at x + 30.
  const int level = static_cast<int>(flags & LIST_ITEM_LEVEL);
  Text(font, r.x + 18 + 12 * level, r.y, (r.part & LIST_PART_SELECTED) != 0 ? kAmber : kWhite, r.text);
}

void DrawHelp(const UIAtlas* atlas, const UIDrawRequest& r, hgeFont& font, int pointerX, int pointerY) {
  if (r.text == nullptr || r.text[0] == 0) return;
  // Each newline adds a line to the first, so "a\nb" makes a box two lines high.
  const int lines = 1 + static_cast<int>(std::count(r.text, r.text + std::strlen(r.text), '\n'));
  const int width = static_cast<int>(font.GetStringWidth(r.text)) + kHelpPadding;
  const int height = lines * static_cast<int>(font.GetHeight());
  // The box is centred on the pointer until that would pass the left limit: at pointer 40 a width
  // of 120 gives -20, which becomes 5.
  const int left = std::max(pointerX - width / 2, kHelpLeftLimit);
  const int top = pointerY + kHelpBelowPointer;
  FillRect(atlas, left, top, width, height, kHelpFill);
  DrawRect(atlas, left, top, width, height, kBlack);
  Text(font, left + 11, top, kWhite, r.text);
}

}  // namespace

void DrawComboListPart(const UIAtlas* atlas, const UIDrawRequest& request, const UIList& list, hgeFont& font,
                       int pointerX, int pointerY) {
  // Without this mask a hot or selected part would match no case below and stay undrawn.
  const std::int32_t part = request.part & ~(LIST_PART_SELECTED | LIST_PART_HOT);
  switch (part) {
    case LIST_PART_FRAME:
      DrawBox(atlas, kFrameStyle, request.x - kFrameMargin, request.y - kFrameMargin, request.w + 2 * kFrameMargin,
              request.h + 2 * kFrameMargin, 255);
      break;
    case LIST_PART_TRACK:
      FillRect(atlas, request.x, request.y, request.w, request.h, kBlack);
      DrawRect(atlas, request.x, request.y, request.w, request.h, kAmber);
      break;
    case LIST_PART_THUMB: DrawThumb(atlas, request); break;
    case LIST_PART_ITEM: DrawItem(atlas, request, list, font); break;
    case LIST_PART_HELP:
      // The keyboard's selected item has its help under its row, where the pointer would be.
      if (request.index >= 0) {
        DrawHelp(atlas, request, font, request.x + request.w / 2, request.y + request.h / 2);
      } else {
        DrawHelp(atlas, request, font, pointerX, pointerY);
      }
      break;
    default: break;
  }
}

}  // namespace torq
