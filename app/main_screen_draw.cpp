// The main screen's drawing: palette, help panel, the controller display preview, the
// action buttons, the tooltip, the dragged icon and the focus ring.
#include "app/focus_ring.h"
#include "app/main_screen.h"
#include "app/palette.h"
#include "app/program_constants.h"
#include "config/configuration_record.h"
#include "platform/engine/hge_font.h"
#include "ui/draw.h"
#include "ui/ui_panel.h"

namespace torq {
namespace {

constexpr std::int32_t kDisplaySideBarSprite = 118;
constexpr int kSideBarX = 124, kSideBarY = 7;
constexpr int kBadgeOffsetX = 3, kBadgeOffsetY = 26;  // from the slot's corner
constexpr int kHelpLeft = 28;
constexpr int kHelpTitleY = 270;
constexpr int kHelpHeadingY = 300;
constexpr int kHelpTextTop = 336, kHelpTextWidth = 420, kHelpTextHeight = 200;
// The tooltip and its outline are always opaque: the top byte is full alpha, and DrawTooltip takes
// no fade opacity.
constexpr std::uint32_t kTooltipBody = 0xFF303030;
constexpr std::uint32_t kTooltipOutline = 0xFF000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// Shared by the feature help and the slot help, so both land in the same place and only one may be
// drawn per frame. The title comes from the atlas; a missing font drops only its own text.
void DrawHelp(const ShellState& shell, int alpha, std::int32_t titleSprite, const char* heading, const char* text) {
  const UIAtlas* atlas = shell.uiAtlas;
  DrawSprite(atlas, titleSprite, kHelpLeft, kHelpTitleY, alpha);
  if (hgeFont* large = shell.largeFont) {
    large->SetColor(ColourWithAlpha(alpha, 0x00A000));
    large->Render(static_cast<float>(kHelpLeft), static_cast<float>(kHelpHeadingY), HGETEXT_LEFT, heading);
  }
  if (hgeFont* small = shell.smallFont) {
    small->SetColor(WhiteWithAlpha(alpha));
    // The text goes through "%s" so that a percent sign in it is printed rather than read as a
    // format.
    small->printfb(static_cast<float>(kHelpLeft), static_cast<float>(kHelpTextTop), static_cast<float>(kHelpTextWidth),
                   static_cast<float>(kHelpTextHeight), HGETEXT_LEFT | HGETEXT_TOP, "%s", text);
  }
}

}  // namespace

// Works only from what the input step left in screen_ and focus_. The count must exceed the delay:
// at 60 frames nothing shows yet, at 61 the tooltip appears.
void MainScreen::DrawTooltip() const {
  const UIAtlas* atlas = shell_.uiAtlas;
  const MainScreenState& screen = screen_;
  if (screen.hoverTarget == HOVER_NOTHING || screen.tooltipFrames <= TOOLTIP_DELAY_FRAMES) return;
  const FeatureInfo* feature = FindFeature(screen.tooltipFeature);
  hgeFont* font = shell_.smallFont;
  if (feature == nullptr || font == nullptr) return;
  // Under the pointer, or under the entry the keyboard focus shows as hovered.
  ScreenPoint anchor{shell_.mouse.x, shell_.mouse.y};
  // ShowFocusAsHover sets hoverShown only while the pointer rests on nothing, so a match means the
  // keyboard made this hover and the pointer may be far away.
  if (focus_.hoverShown == screen.hoverTarget && screen.hoverTarget != HOVER_NOTHING) {
    const ScreenPoint corner = PaletteEntryCorner(screen.hoverTarget);
    // The 22 taken off here and the 25 added to top below leave the tooltip three pixels under the
    // entry.
    anchor = ScreenPoint{corner.x + PALETTE_ENTRY_SIZE / 2, corner.y + PALETTE_ENTRY_SIZE - 22};
  }
  // The 22 extra pixels leave 11 on each side of the centred name.
  const int w = static_cast<int>(font->GetStringWidth(feature->name)) + 22;
  const int h = static_cast<int>(font->GetHeight());
  int left = anchor.x - w / 2;
  int top = anchor.y + 25;
  // Kept five pixels inside the window.
  if (left < 5) {
    // For example, an anchor at x 20 with a width of 100 gives left -30, which becomes 5. The left
    // edge is tested first, so it wins if both sides would overflow.
    left = 5;
  } else if (left + w + 5 > kWindowWidth) {
    left = kWindowWidth - 5 - w;
  }
  if (top < 5) {
    top = 5;
  } else if (top + h + 5 > kWindowHeight) {
    top = kWindowHeight - 5 - h;
  }
  FillRect(atlas, left, top, w, h, kTooltipBody);
  DrawRect(atlas, left, top, w, h, kTooltipOutline);
  font->SetColor(kWhite);
  font->Render(static_cast<float>(left + w / 2), static_cast<float>(top), HGETEXT_CENTER, feature->name);
}

void MainScreen::DrawPalette(int alpha) const {
  const UIAtlas* atlas = shell_.uiAtlas;
  const MainScreenState& screen = screen_;
  DrawSprite(atlas, PALETTE_HEADING_SPRITE, PALETTE_HEADING_X, PALETTE_HEADING_Y, alpha);
  for (int entry = 0; entry < PALETTE_ENTRIES; ++entry) {
    const ScreenPoint corner = PaletteEntryCorner(entry);
    // Slot targets start at 10, past the palette's entries, so a hovered slot lights no entry
    // here. A hover made by the keyboard focus lights its entry too.
    DrawSprite(atlas, screen.hoverTarget == entry ? FRAME_SPRITE_GREEN_HOVER : FRAME_SPRITE_GREEN, corner.x, corner.y,
               alpha);
    DrawSprite(atlas, Feature(entry).iconSprite, corner.x, corner.y, alpha);
  }
}

// One help text at most: the dragged feature comes first, then the help feature, then the hovered
// slot. A carried feature arrives as helpFeature and so hides the help of the slot beneath it.
void MainScreen::DrawHelpPanel(int alpha) const {
  const MainScreenState& screen = screen_;
  const int shown = screen.dragging ? screen.draggedFeature : screen.helpFeature;
  if (const FeatureInfo* feature = FindFeature(shown)) {
    DrawHelp(shell_, alpha, feature->titleSprite, kHelpHeading, feature->helpText);
    return;
  }
  if (screen.hoverTarget >= HOVER_FIRST_SLOT && screen.hoverTarget < HOVER_FIRST_SLOT + SLOT_COUNT) {
    // A slot holding a code this program does not know has no help to give.
    if (const FeatureInfo* feature = FindFeature(live_.record.SlotFeature(screen.hoverTarget - HOVER_FIRST_SLOT))) {
      DrawHelp(shell_, alpha, feature->titleSprite, kSlotHelpHeading, kSlotHelpText);
    }
  }
}

void MainScreen::DrawControllerPreview(int alpha) const {
  const UIAtlas* atlas = shell_.uiAtlas;
  const MainScreenState& screen = screen_;
  const ConfigurationRecord& record = live_.record;
  const std::uint32_t black = ColourWithAlpha(alpha, 0x000000);
  FillRect(atlas, DISPLAY_PREVIEW_LEFT, DISPLAY_PREVIEW_TOP, DISPLAY_PREVIEW_WIDTH, DISPLAY_PREVIEW_HEIGHT, black);
  // The OR leaves the alpha byte alone and lifts each colour channel from 0 to 10, so the outline
  // fades together with the background.
  DrawRect(atlas, DISPLAY_PREVIEW_LEFT, DISPLAY_PREVIEW_TOP, DISPLAY_PREVIEW_WIDTH, DISPLAY_PREVIEW_HEIGHT,
           black | 0x0A0A0A);
  DrawSprite(atlas, kDisplaySideBarSprite, DISPLAY_PREVIEW_LEFT + kSideBarX, DISPLAY_PREVIEW_TOP + kSideBarY, alpha);
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    // These are already window coordinates, so the preview's corner is not added. They stay all
    // zero until RecomputeSlotAreas has run.
    const SlotArea& area = screen.slotAreas[static_cast<std::size_t>(slot)];
    const IconColourInfo& colour = IconColourFor(record.IconColour(slot));
    const bool hovered = screen.hoverTarget == HOVER_FIRST_SLOT + slot;
    // The hovered frame must directly follow the plain one in the atlas numbering, for every icon
    // colour.
    DrawSprite(atlas, colour.frameSprite + (hovered ? 1 : 0), area.left, area.top, alpha);
    // A code outside the ten features shows the bare frame: there is no icon to give it.
    if (const FeatureInfo* feature = FindFeature(record.SlotFeature(slot))) {
      DrawSprite(atlas, feature->iconSprite, area.left, area.top, alpha);
    }
    // Only the masked mode bits choose the badge; a negative sprite means the mode has none.
    const std::int32_t badge = ModeBadgeSprite(record.slotMode[slot] & SLOT_MODE_MASK);
    if (badge >= 0) DrawSprite(atlas, badge, area.left + kBadgeOffsetX, area.top + kBadgeOffsetY, alpha);
  }
}

void MainScreen::DrawActionButtons() {
  // There is no panel before Build. The buttons are drawn at full opacity and take no part in the
  // fade.
  if (actionPanel_) actionPanel_->RenderChildren(255);
}

void MainScreen::DrawTooltipAndDraggedIcon() const {
  const UIAtlas* atlas = shell_.uiAtlas;
  // The tooltip goes first so that a dragged icon lies over it.
  DrawTooltip();
  const MainScreenState& screen = screen_;
  if (!screen.dragging) return;
  DrawSprite(atlas, screen.dragFrame.rect, screen.dragFrame.left, screen.dragFrame.top, 255);
  DrawSprite(atlas, screen.dragIcon.rect, screen.dragIcon.left, screen.dragIcon.top, 255);
}

void MainScreen::DrawFocus() const {
  const int target = focus_.target;
  const UIAtlas* atlas = shell_.uiAtlas;
  if (FocusOnSlot(target)) {
    const SlotArea& area = screen_.slotAreas[static_cast<std::size_t>(target - FOCUS_FIRST_SLOT)];
    DrawFocusRing(atlas, area.left, area.top, area.width, area.height);
    if (focus_.carrying) {
      // The picked-up feature covers the slot it would be dropped on, as a dragged one does.
      const FeatureInfo& feature = Feature(focus_.carriedFeature);
      // Frame before icon, both over the slot already drawn. This is only a preview: the record
      // changes when DropCarriedFeature assigns the feature.
      DrawSprite(atlas, FRAME_SPRITE_GREEN_HOVER, area.left, area.top, 255);
      DrawSprite(atlas, feature.iconSprite, area.left, area.top, 255);
    }
    return;
  }
  if (FocusOnPalette(target)) {
    const ScreenPoint corner = PaletteEntryCorner(target - FOCUS_FIRST_PALETTE);
    DrawFocusRing(atlas, corner.x, corner.y, PALETTE_ENTRY_SIZE, PALETTE_ENTRY_SIZE);
    return;
  }
  // Targets past the palette are buttons, whose own rectangles place the ring; nothing is drawn
  // when FocusedButton finds none.
  if (const UIBase* button = FocusedButton()) DrawFocusRing(atlas, button->x, button->y, button->width, button->height);
}

}  // namespace torq
