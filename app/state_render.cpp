// The per-state drawing: the layers every state shares, then the current state's own layer,
// then the title bar and the context menu on top.
#include <algorithm>
#include <cstring>

#include "app/context_menu.h"
#include "app/editor_pages.h"
#include "app/main_screen.h"
#include "app/program_constants.h"
#include "app/state_machine.h"
#include "app/title_bar.h"
#include "ui/draw.h"
#include "ui/ui_atlas.h"
#include "ui/ui_panel.h"

#include "platform/engine/hge_font.h"

namespace torq {
namespace {
// Colours carry alpha in the top byte: 0x7F in kShade is 127 of 255, so the screen below stays
// visible at about half strength.
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kShade = 0x7F000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kEmptyBar = 0xC88C0000;
constexpr std::uint32_t kFilledBar = 0xFF00BE00;

constexpr std::int32_t kBackgroundSprite = 100;
constexpr std::int32_t kConnectSprite = 110;
constexpr std::int32_t kDragDropPanelSprite = 115;
constexpr std::int32_t kLogoSprite = 116;
constexpr std::int32_t kPleaseWaitSprite = 131;
constexpr std::int32_t kWarningSprite = 154;

struct Size {
  std::int32_t width = 0;
  std::int32_t height = 0;
};
// A null atlas or rectangle counts as 0 by 0, so the callers' layout arithmetic needs no check of
// its own.
Size SpriteSize(const UIAtlas* atlas, std::int32_t rect) {
  const SpriteRect* r = atlas != nullptr ? atlas->Rect(rect) : nullptr;
  return r != nullptr ? Size{r->width, r->height} : Size{};
}

void DrawText(hgeFont* font, float x, float y, const char* text) {
  if (font == nullptr || text == nullptr) return;
  // The fonts are shared and hgeFont keeps its colour between calls, so it is set each time; x is
  // the text's middle.
  font->SetColor(kWhite);
  font->Render(x, y, HGETEXT_CENTER, text);
}

void DrawConnectPanel(const UIAtlas* atlas) {
  Size size = SpriteSize(atlas, kConnectSprite);
  std::int32_t x = (kWindowWidth - size.width) >> 1;
  std::int32_t y = ((kWindowHeight - size.height) >> 1) - 60;
  // The sprite sits 20 lower than the centring gives, leaving 50 pixels of box above it and 42
  // below.
  DrawBox(atlas, 0, x - 30, y - 30, size.width + 60, size.height + 92, 255);
  DrawSprite(atlas, kConnectSprite, x, y + 20, 255);
}

void DrawWritingNotice(const UIAtlas* atlas) {
  FillRect(atlas, 0, 0, kWindowWidth, kWindowHeight, kShade);
  Size size = SpriteSize(atlas, kPleaseWaitSprite);
  std::int32_t x = (kWindowWidth - size.width) / 2;
  std::int32_t y = (kWindowHeight - size.height) / 2;
  DrawBox(atlas, 0, x - 40, y - 25, size.width + 80, size.height + 50, 255);
  DrawSprite(atlas, kPleaseWaitSprite, x, y, 255);
}

// Places everything relative to y. With a sprite 100 pixels high, panelHeight is 140, the sprite
// covers y - 10 to y + 90, the heading is placed at y + 100, the bar covers y + 140 to y + 160 and
// the box ends at y + 202. The shade and the box must come before what lies on them.
void DrawProgressPanel(const ShellState& shell) {
  const UIAtlas* atlas = shell.uiAtlas;
  Size size = SpriteSize(atlas, kWarningSprite);
  std::int32_t panelHeight = size.height + 40;
  std::int32_t y = (kWindowHeight - panelHeight) / 2 - 50;
  std::int32_t x = (kWindowWidth - size.width) / 2;
  std::int32_t barY = y + panelHeight;
  FillRect(atlas, 0, 0, kWindowWidth, kWindowHeight, kShade);
  DrawBox(atlas, 0, x - 30, y - 30, size.width + 60, size.height + 132, 255);
  DrawSprite(atlas, kWarningSprite, x, y - 10, 255);
  DrawBox(atlas, 1, 302, barY - 10, 420, 40, 255);
  FillRect(atlas, 312, barY, 400, 20, kEmptyBar);
  // Read once, because a worker may change it between the test and the drawing. Each percent is 4
  // pixels of the 400-pixel bar: 30 gives 120, and values above 100 stop at 400.
  int percent = shell.progressPercent;
  if (percent > 0) FillRect(atlas, 312, barY, 4 * std::min(percent, 100), 20, kFilledBar);
  // Tested and drawn through one copy of the pointer, for the same reason.
  const char* step = shell.progressStep;
  if (step != nullptr && step[0] != '\0') DrawText(shell.smallFont, 512, static_cast<float>(barY), step);
  const char* heading = shell.progressHeading;
  if (heading != nullptr) DrawText(shell.largeFont, 512, static_cast<float>(barY - 40), heading);
}

void DrawErrorPanel(const ShellState& shell) {
  const UIAtlas* atlas = shell.uiAtlas;
  // Fixed place: 282 + 460 / 2 = 512, the x the text is centred on.
  DrawBox(atlas, 0, 282, 120, 460, 292, 255);
  DrawText(shell.largeFont, 512, 190, kUpdateErrorText);
}
}  // namespace

void StateMachine::Render() {
  const ShellState& shell = parts_.shell;
  const UIAtlas* atlas = shell.uiAtlas;
  const AppState state = shell.appState;
  const int fade = FadeOpacity(parts_.machine.fadeLevel);

  // Nothing clears the screen: the background covers the whole window.
  DrawSprite(atlas, kBackgroundSprite, 0, 0, 255);
  DrawRect(atlas, 1, 1, 1023, 599, kBlack);
  DrawRect(atlas, 2, 2, 1021, 597, kBlack);

  DrawSprite(atlas, kDragDropPanelSprite, 461, 166, fade);
  MainScreen& mainScreen = parts_.mainScreen;
  EditorHost& editorHost = parts_.editorHost;
  ContextMenu& slotMenu = parts_.slotMenu;
  mainScreen.DrawPalette(fade);
  if (state != STATE_EDITING_APP) mainScreen.DrawHelpPanel(fade);
  if (state != STATE_WAITING) {
    mainScreen.DrawControllerPreview(fade);
    mainScreen.DrawActionButtons();
  }

  switch (state) {
    case STATE_WAITING: DrawConnectPanel(atlas); break;
    case STATE_WORKING: mainScreen.DrawTooltipAndDraggedIcon(); break;
    case STATE_EDITING_APP: editorHost.Render(); break;
    case STATE_WRITING_FLASH:
    case STATE_LOADING_MACROS: DrawWritingNotice(atlas); break;
    case STATE_FLASH_READ_START:
    case STATE_FLASH_READ_WAIT:
    case STATE_FLASH_WRITE_START:
    case STATE_FLASH_WRITE_WAIT:
    case STATE_FIRMWARE_INITIALISE:
    case STATE_FIRMWARE_UPDATE:
    case STATE_FIRMWARE_FINAL_NOTIFICATION: DrawProgressPanel(shell); break;
    case STATE_UPDATE_ERROR: DrawErrorPanel(shell); break;
    default: break;
  }

  parts_.titleBar.Render();
  DrawSprite(atlas, kLogoSprite, 11, 552, 255);
  if (state == STATE_WORKING && !slotMenu.IsOpen()) mainScreen.DrawFocus();
  if (state == STATE_EDITING_APP) editorHost.DrawFocus();
  if (slotMenu.IsOpen()) slotMenu.Draw();
}

}  // namespace torq
