// torq_asset_preview: draws the embedded artwork the way the screens lay it out, through the
// headless engine, into PNG files, so that the pictures can be looked at together before
// (and independently of) the screens that use them.
//
//   torq_asset_preview <output folder>
//
// It writes atlas.png (the atlas over a dark checker board), one picture per editor page
// layout, and the notices (writing, progress, error).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/atlas_rects.h"
#include "assets/embedded_assets.h"
#include "build_settings.h"
#include "combos/combo_database.h"
#include "combos/combo_images.h"
#include "editors/combo_list_draw.h"
#include "editors/combo_page.h"
#include "platform/engine/headless/headless_engine.h"
#include "platform/engine/hge_font.h"
#include "ui/draw.h"
#include "ui/program_atlas.h"
#include "ui/ui_atlas.h"
#include "ui/ui_draw_context.h"
#include "ui/ui_list.h"
#include "ui/ui_panel.h"

namespace torq {
namespace {

// Holds what the page functions share. The engine is declared first and so destroyed last, after
// the atlas and fonts that were made with it.
struct Preview {
  HeadlessEngine engine;
  UIAtlas atlas;
  std::unique_ptr<hgeFont> small;
  std::unique_ptr<hgeFont> large;

  // Must succeed before Shot or a page function is used: until then the font pointers are null and
  // the atlas is empty. The engine starts first because the atlas and the fonts are created
  // through it.
  [[nodiscard]] bool Start() {
    if (!engine.System_Initiate(false)) return false;
    const auto png = assets::Find("atlas.png");
    const auto rects = assets::AtlasRects();
    if (!atlas.Create(engine, rects.data(), static_cast<std::int32_t>(rects.size()), PROGRAM_BOX_STYLES, png.data(),
                      png.size()) ||
        !DefineProgramBoxStyles(atlas)) {
      return false;
    }
    small = MakeFont("myriad_16s.fnt", "myriad_16s.png");
    large = MakeFont("myriad_20s.fnt", "myriad_20s.png");
    return small->IsValid() && large->IsValid();
  }

  // Returns a font even when its data did not load, so the caller has to ask IsValid, as Start
  // does.
  std::unique_ptr<hgeFont> MakeFont(const char* descriptor, const char* page) {
    const auto text = assets::Find(descriptor);
    const auto picture = assets::Find(page);
    return std::make_unique<hgeFont>(&engine, text.data(), text.size(), picture.data(), picture.size());
  }

  // Renders one frame with `draw` and saves it.
  [[nodiscard]] bool Shot(const std::string& path, const std::function<void()>& draw) {
    // The callback refers to the caller's draw function and stays set after Shot returns. The next
    // Shot replaces it before it runs a frame.
    engine.System_SetState(HGE_RENDERFUNC, [&] {
      engine.Gfx_BeginScene();
      draw();
      engine.Gfx_EndScene();
      return false;
    });
    // In HGE a frame function that returns true ends the loop, so this one lets the requested
    // frame run.
    engine.System_SetState(HGE_FRAMEFUNC, [] { return false; });
    return engine.RunFrames(1) && engine.SaveScreenshot(path);
  }

  // The colour stays set on the font after the call and applies to later direct printing with the
  // same font.
  void Text(hgeFont& font, int x, int y, std::uint32_t colour, int align, const char* text) {
    font.SetColor(colour);
    font.Render(static_cast<float>(x), static_cast<float>(y), align, text);
  }

  // The common layers under an editor page: background, page box and the feature title.
  void PageBase(int title) {
    // Later calls paint over earlier ones, so the order here is the order of the layers, and a
    // page draws its own parts after this call.
    DrawSprite(&atlas, 100, 0, 0, 255);
    DrawRect(&atlas, 1, 1, 1023, 599, 0xFF000000);
    DrawSprite(&atlas, 115, 461, 166, 255);
    FillRect(&atlas, 435, 37, 160, 128, 0xFF000000);
    DrawSprite(&atlas, 118, 559, 44, 255);
    DrawBox(&atlas, 3, 10, 252, 460, 280, 255);
    DrawSprite(&atlas, title, 28, 270, 255);
    DrawSprite(&atlas, 155, 390, 492, 255);
    DrawSprite(&atlas, 111, 430, 492, 255);
    DrawSprite(&atlas, 116, 11, 552, 255);
  }
};

// Draws twelve buttons in a grid of four columns, 50 pixels apart, and three rows, 54 apart. The
// rect numbers do not follow the grid, so the table pairs each position with its own.
void RapidFirePage(Preview& p) {
  const UIAtlas* const atlas = &p.atlas;
  p.PageBase(147);
  struct Button {
    int x, y, rect;
  };
  const Button buttons[] = {{24, 296, 158}, {74, 296, 161}, {124, 296, 188}, {174, 296, 191},
                            {24, 350, 170}, {74, 350, 167}, {124, 350, 173}, {174, 350, 185},
                            {24, 404, 179}, {74, 404, 176}, {124, 404, 182}, {174, 404, 164}};
  for (int i = 0; i < 12; ++i) {
    // Some checked, one under the pointer, the others off.
    const int look = i == 5 ? 2 : (i % 3 == 0 ? 1 : 0);
    // The looks of a button are consecutive rects: button 1 draws 161 itself, button 3 draws 191 +
    // 1 = 192 and button 5 draws 167 + 2 = 169.
    DrawSprite(atlas, buttons[i].rect + look, buttons[i].x, buttons[i].y, 255);
  }
  DrawSprite(atlas, 49, 160, 472, 255);
  // Lies on top of rect 49, 94 pixels in from its left edge, so it has to be drawn second.
  DrawSprite(atlas, 41, 160 + 94, 472, 255);
  p.Text(*p.small, 40, 470, 0xFFFFFFFF, HGETEXT_LEFT, "Rate of Fire");
  p.small->SetColor(0xFFFFFFFF);
  p.small->printfb(240, 296, 220, 160, HGETEXT_LEFT, "%s",
                   "Click on the individual buttons to select which ones will have the Rapid Fire feature applied "
                   "to them.");
}

void RemapPage(Preview& p) {
  const UIAtlas* const atlas = &p.atlas;
  p.PageBase(148);
  DrawSprite(atlas, 46, 30, 298, 255);
  struct Icon {
    int rect, x, y;
  };
  // The icons sit on a grid of 32 pixels; the last row has two, placed under the middle columns.
  const Icon palette[] = {{58, 320, 282}, {62, 352, 282}, {60, 384, 282}, {64, 416, 282}, {50, 320, 314},
                          {55, 352, 314}, {66, 384, 314}, {67, 416, 314}, {56, 320, 346}, {59, 352, 346},
                          {63, 384, 346}, {65, 416, 346}, {57, 352, 378}, {61, 384, 378}};
  for (const Icon& icon : palette) DrawSprite(atlas, icon.rect, icon.x, icon.y, 255);
  // A few targets with a button assigned, drawn where the page draws them.
  const Icon assigned[] = {
      {60, 36 - 5, 306 - 5}, {50, 276 - 5, 460 - 5}, {65, 36 - 5, 430 - 5}, {67, 276 - 5, 367 - 5}};
  // The positions are already moved 5 pixels up and left of the target: the first icon lands at
  // 31, 301.
  for (const Icon& icon : assigned) DrawSprite(atlas, icon.rect, icon.x, icon.y, 255);
}

void LeftHandedPage(Preview& p) {
  const UIAtlas* const atlas = &p.atlas;
  p.PageBase(145);
  // The three sprites that follow this one share x = 229 and stand 75 pixels apart.
  DrawSprite(atlas, 37, 87, 292, 255);
  DrawSprite(atlas, 44, 229, 314, 255);
  DrawSprite(atlas, 42, 229, 389, 255);
  DrawSprite(atlas, 43, 229, 464, 255);
}

// The right half repeats the left one 190 pixels further on (60 -> 250, 68 -> 258, 100 -> 290),
// but uses rect 42 where the left uses 44, so both are seen.
void ReverseYPage(Preview& p) {
  const UIAtlas* const atlas = &p.atlas;
  p.PageBase(152);
  DrawSprite(atlas, 36, 60, 312, 255);
  DrawSprite(atlas, 36, 250, 312, 255);
  DrawSprite(atlas, 44, 68, 432, 255);
  DrawSprite(atlas, 42, 258, 432, 255);
  p.Text(*p.small, 100, 424, 0xFFFFFFFF, HGETEXT_LEFT, "Reverse Left Stick\nY-Axis");
  p.Text(*p.small, 290, 424, 0xFFFFFFFF, HGETEXT_LEFT, "Reverse Right Stick\nY-Axis");
}

// The lower group repeats the upper one 115 pixels down (302 -> 417, 332 -> 447, 372 -> 487).
void LowRecoilPage(Preview& p) {
  const UIAtlas* const atlas = &p.atlas;
  p.PageBase(149);
  DrawSprite(atlas, 47, 40, 302, 255);
  DrawSprite(atlas, 48, 40, 417, 255);
  DrawSprite(atlas, 49, 160, 332, 255);
  DrawSprite(atlas, 41, 160 + 150, 332, 255);
  DrawSprite(atlas, 49, 160, 447, 255);
  // The upper group has rect 41 at offset 150 in this place, so the page shows both rects.
  DrawSprite(atlas, 117, 160 + 60, 447, 255);
  p.Text(*p.small, 86, 372, 0xFFFFFFFF, HGETEXT_CENTER, "Left Rumble");
  p.Text(*p.small, 86, 487, 0xFFFFFFFF, HGETEXT_CENTER, "Right Rumble");
}

void CustomImagePage(Preview& p) {
  const UIAtlas* const atlas = &p.atlas;
  p.PageBase(143);
  DrawBox(atlas, 2, 28, 304, 240, 192, 255);
  // Centred text takes its middle as x: the box starts at 28 and is 240 wide, so 28 + 120 = 148.
  p.Text(*p.small, 148, 378, 0xFF7F7F7F, HGETEXT_CENTER, "Press 'Load Image' to\nselect a custom picture");
  DrawSprite(atlas, 38, 280, 304, 255);
  DrawSprite(atlas, 39, 280, 354, 255);
  DrawSprite(atlas, 40, 280, 404, 255);
}

// The combo list as the page lays it out: the built-in database in a real UIList, the first
// game expanded, two sequences checked, and the pointer resting on one until its help shows.
void ComboPage(Preview& p) {
  const UIAtlas* const atlas = &p.atlas;
  p.PageBase(146);
  ComboDatabase database;
  // If the database does not load, the picture keeps the page base alone and is still saved.
  if (database.LoadComboDatabase(assets::Find("comboDatabase.bin")).status != ComboDatabaseStatus::Loaded) return;
  UIPanel panel(atlas, 0, 0);
  // Rows are as high as the font, and the click and pointer positions below are computed from the
  // same value.
  const std::int32_t rowHeight = static_cast<std::int32_t>(p.small->GetHeight());
  UIList* list = panel.Add<UIList>(100, 30, 302, 420, rowHeight, 8, 500, &panel);
  for (const ComboGame& game : database.Games()) {
    const std::int32_t header = list->Add(game.title);
    list->SetHelp(header, game.note);
    // Every game starts collapsed, so at first the visible rows are the game titles.
    list->SetFlags(header, LIST_ITEM_EXPANDABLE | LIST_ITEM_COLLAPSED);
    for (const ComboSequence& sequence : ComboDatabase::SequencesOf(game)) {
      const std::int32_t item = list->Add(sequence.name);
      list->SetHelp(item, sequence.note);
      list->SetFlags(item, LIST_ITEM_CHECKABLE | 1);
    }
  }
  list->Recount();
  // Sends a press and a release at one point, 4 pixels below the top of the row: with rows 16
  // high, row 3 is hit at 302 + 48 + 4 = 354.
  const auto click = [&](int row) {
    panel.DispatchInput(UI_EVENT_PRESS, 100, 302 + row * rowHeight + 4);
    panel.DispatchInput(UI_EVENT_RELEASE, 100, 302 + row * rowHeight + 4);
  };
  // This click has to come first: it expands the first game, and the rows of the next two clicks
  // are counted in the expanded list.
  click(0);
  click(1);
  click(3);
  const int pointerX = 160;
  const int pointerY = 302 + 4 * rowHeight + 6;
  // The same move is sent again and again because the help appears after the pointer has rested,
  // and one event would not be a rest.
  for (int frame = 0; frame < 61; ++frame) panel.DispatchInput(UI_EVENT_MOVE, pointerX, pointerY);
  // The callback refers to local variables, which works because the list is rendered before this
  // function returns.
  list->SetDrawCallback(
      [&](const UIDrawRequest* r) { DrawComboListPart(atlas, *r, *list, *p.small, pointerX, pointerY); });
  list->Render(UIDrawContext{atlas});
  // This line is fixed text; it is not counted from the list, so changing the clicks above does
  // not change it.
  p.Text(*p.small, 30, 496, 0xFFFFFFFF, HGETEXT_LEFT, "2 / 18 Sequences Active (0% full)");
}

// The page over an empty database: the message instead of the list.
void EmptyComboPage(Preview& p) {
  p.PageBase(146);
  p.small->SetColor(0xFFFFFFFF);
  // The message is passed as an argument and not as the format, so a percent sign in it would be
  // printed as it is.
  p.small->printfb(50, 312, 370, 0, HGETEXT_LEFT, "%s", NoCombosMessage(build::kSiteName).c_str());
}

// Both pictures of the first sequence as the controller gets them, six times enlarged.
void ComboImages(Preview& p) {
  const UIAtlas* const atlas = &p.atlas;
  FillRect(atlas, 0, 0, 1024, 600, 0xFF1E1E1E);
  ComboDatabase database;
  if (database.LoadComboDatabase(assets::Find("comboDatabase.bin")).status != ComboDatabaseStatus::Loaded) return;
  const ComboSequence& sequence = ComboDatabase::SequencesOf(database.Games()[0])[0];
  // One buffer receives both pictures, the second starting COMBO_PICTURE_BYTES after the first.
  std::vector<std::uint8_t> slot(COMBO_SLOT_IMAGE_BYTES);
  const ComboImageArtwork artwork = EmbeddedComboImageArtwork();
  if (!RenderComboSlotImage(artwork, EllipsisAdvance(*artwork.metrics), sequence.game->title, sequence.name,
                            std::span<std::uint8_t, COMBO_SLOT_IMAGE_BYTES>(slot.data(), slot.size()))) {
    return;
  }
  constexpr int kScale = 6;
  for (int image = 0; image < 2; ++image) {
    // The second picture starts 40 pixels below the enlarged first one.
    const int top = 60 + image * (COMBO_PICTURE_HEIGHT * kScale + 40);
    for (int y = 0; y < COMBO_PICTURE_HEIGHT; ++y) {
      for (int x = 0; x < COMBO_PICTURE_WIDTH; ++x) {
        // Two bytes per pixel, row by row: pixel (3, 0) of the second picture is at
        // COMBO_PICTURE_BYTES + 6.
        const std::size_t at = image * COMBO_PICTURE_BYTES + static_cast<std::size_t>(y * COMBO_PICTURE_WIDTH + x) * 2;
        const unsigned v = static_cast<unsigned>(slot[at]) << 8 | slot[at + 1];
        // Widens 5, 6 and 5 bits to 8 per channel by shifting, leaving the low bits 0: 0xFFFF
        // becomes F8FCF8, slightly below full white.
        const std::uint32_t rgb = ((v >> 11) & 0x1F) << 19 | ((v >> 5) & 0x3F) << 10 | (v & 0x1F) << 3;
        FillRect(atlas, 44 + x * kScale, top + y * kScale, kScale, kScale, 0xFF000000 | rgb);
      }
    }
  }
}

void WritingNotice(Preview& p) {
  const UIAtlas* const atlas = &p.atlas;
  p.PageBase(151);
  // Drawn between the page and the box, so it darkens the page but not the notice.
  FillRect(atlas, 0, 0, 1024, 600, 0x7F000000);
  const int x = (1024 - 133) / 2;
  const int y = (600 - 31) / 2;
  // The sprite lands at 445, 284, and the box leaves 40 pixels free at its sides and 25 above and
  // below: 405, 259, size 213 x 81.
  DrawBox(atlas, 0, x - 40, y - 25, 133 + 80, 31 + 50, 255);
  DrawSprite(atlas, 131, x, y, 255);
}

void ProgressPanel(Preview& p) {
  const UIAtlas* const atlas = &p.atlas;
  DrawSprite(atlas, 100, 0, 0, 255);
  DrawSprite(atlas, 116, 11, 552, 255);
  FillRect(atlas, 0, 0, 1024, 600, 0x7F000000);
  const int w = 447, h = 114;
  const int tall = h + 40;
  const int y = (600 - tall) / 2 - 50;
  const int x = (1024 - w) / 2;
  // With tall = 154, y is 223 - 50 = 173 and the bar starts at 327, directly under the area
  // reserved for the picture.
  const int barY = y + tall;
  DrawBox(atlas, 0, x - 30, y - 30, w + 60, h + 132, 255);
  DrawSprite(atlas, 154, x, y - 10, 255);
  DrawBox(atlas, 1, 302, barY - 10, 420, 40, 255);
  FillRect(atlas, 312, barY, 400, 20, 0xC88C0000);
  // The bar is 400 wide, so 4 pixels make one percent and 248 shows 62 percent. It covers the left
  // part of the full-width colour drawn before it.
  FillRect(atlas, 312, barY, 4 * 62, 20, 0xFF00BE00);
  p.Text(*p.small, 512, barY, 0xFFFFFFFF, HGETEXT_CENTER, "Uploading Feature 2");
  p.Text(*p.large, 512, barY - 40, 0xFFFFFFFF, HGETEXT_CENTER, "Please Wait - Do NOT unplug your controller!");
}

void AtlasSheet(Preview& p) {
  const UIAtlas* const atlas = &p.atlas;
  for (int y = 0; y < 600; y += 20) {
    // The squares alternate by the parity of column plus row: (0, 0) is even and dark, (20, 0) is
    // odd and lighter.
    for (int x = 0; x < 1024; x += 20) FillRect(atlas, x, y, 20, 20, ((x + y) / 20) % 2 ? 0xFF2A2A2A : 0xFF1E1E1E);
  }
  // The whole atlas at half size.
  hgeSprite sheet(&p.engine, p.atlas.Texture(), 0, 0, 2048, 1024);
  // The arguments are two corners: 1024 x 512 is half of 2048 x 1024, and 44 rows stay free above
  // and below in a 600-row screen.
  sheet.RenderStretch(0, 44, 1024, 556);
}

}  // namespace
}  // namespace torq

// Exits with 2 for wrong arguments and 1 when the assets do not load or a picture cannot be made.
// The first failing picture ends the run; those saved before it stay in the folder.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: torq_asset_preview <output folder>\n");
    return 2;
  }
  const std::filesystem::path out(argv[1]);
  std::filesystem::create_directories(out);
  torq::Preview preview;
  if (!preview.Start()) {
    std::fprintf(stderr, "torq_asset_preview: the embedded assets do not load\n");
    return 1;
  }
  struct Page {
    const char* file;
    void (*draw)(torq::Preview&);
  };
  // All pages run on one Preview, so font colours carry over from page to page and each page has
  // to set its own.
  const Page pages[] = {
      {"atlas.png", torq::AtlasSheet},
      {"page_rapid_fire.png", torq::RapidFirePage},
      {"page_remap.png", torq::RemapPage},
      {"page_left_handed.png", torq::LeftHandedPage},
      {"page_reverse_y.png", torq::ReverseYPage},
      {"page_low_recoil.png", torq::LowRecoilPage},
      {"page_custom_image.png", torq::CustomImagePage},
      {"page_combos.png", torq::ComboPage},
      {"page_combos_empty.png", torq::EmptyComboPage},
      {"combo_images.png", torq::ComboImages},
      {"notice_writing.png", torq::WritingNotice},
      {"notice_progress.png", torq::ProgressPanel},
  };
  for (const Page& page : pages) {
    if (!preview.Shot((out / page.file).string(), [&] { page.draw(preview); })) {
      std::fprintf(stderr, "torq_asset_preview: cannot write %s\n", page.file);
      return 1;
    }
  }
  return 0;
}
