// The main screen running in-process on the headless engine with the program's own atlas and
// fonts, a live record and scripted dialogs. Frame() runs one state update with a mouse
// sample; Render() draws one frame the way the program does.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/context_menu.h"
#include "app/main_screen.h"
#include "app/shell_state.h"
#include "app/state_machine.h"
#include "assets/atlas_rects.h"
#include "assets/embedded_assets.h"
#include "config/configuration_record.h"
#include "editors/editor_framework.h"
#include "platform/dialogs/scripted/scripted_dialogs.h"
#include "platform/engine/headless/headless_engine.h"
#include "platform/engine/hge_font.h"
#include "tests/support/embedded_font.h"
#include "tests/support/program_fixture.h"
#include "ui/draw.h"
#include "ui/program_atlas.h"
#include "ui/ui_atlas.h"

namespace torq::testing {

class MainScreenTest : public ProgramFixture {
 protected:
  void SetUp() override {
    engine.System_SetState(HGE_FRAMEFUNC, [] { return false; });
    ASSERT_TRUE(engine.System_Initiate(false));
    smallFont = EmbeddedFont(engine, "myriad_16s.fnt", "myriad_16s.png");
    largeFont = EmbeddedFont(engine, "myriad_20s.fnt", "myriad_20s.png");
    ASSERT_TRUE(smallFont->IsValid());
    ASSERT_TRUE(largeFont->IsValid());
    auto rects = assets::AtlasRects();
    auto picture = assets::Find("atlas.png");
    ASSERT_TRUE(atlas.Create(engine, rects.data(), static_cast<std::int32_t>(rects.size()), PROGRAM_BOX_STYLES,
                             picture.data(), picture.size()));
    ASSERT_TRUE(DefineProgramBoxStyles(atlas));
    ShellState& shell = program->shell;
    shell.engine = &engine;
    shell.dialogs = &dialogs;
    shell.smallFont = smallFont.get();
    shell.largeFont = largeFont.get();
    shell.uiAtlas = &atlas;
    program->BuildScreens();
    program->live.record = DefaultRecord();
    shell.controllerConnected = true;
    shell.appState = STATE_WORKING;
    program->machine.fadeLevel = 0.0;
  }

  void TearDown() override {
    program->DestroyScreens();
    atlas.Destroy();
    program->shell.smallFont = nullptr;
    program->shell.largeFont = nullptr;
    smallFont.reset();
    largeFont.reset();
    engine.Release();
  }

  // One state update with the pointer at (x, y) and these buttons (bit 0 left, bit 1 right).
  int Frame(int x, int y, int buttons = 0, int wheel = 0) {
    program->shell.mouse = MouseSample{x, y, buttons, wheel};
    return program->stateMachine.Update();
  }
  // A press and release at one place: held for one frame, then released.
  void Click(int x, int y, int buttons = 1) {
    Frame(x, y, buttons);
    Frame(x, y, 0);
  }

  void Render() {
    engine.System_SetState(HGE_RENDERFUNC, [this] {
      engine.Gfx_BeginScene();
      program->stateMachine.Render();
      engine.Gfx_EndScene();
      return false;
    });
    ASSERT_TRUE(engine.RunFrames(1));
  }

  // Counts the pixels of one colour in a rectangle of the last rendered frame.
  int CountPixels(int left, int top, int width, int height, std::uint32_t colour) {
    int count = 0;
    for (int y = top; y < top + height; ++y)
      for (int x = left; x < left + width; ++x)
        if (engine.PixelAt(x, y) == colour) ++count;
    return count;
  }

  std::unique_ptr<hgeFont> smallFont;
  std::unique_ptr<hgeFont> largeFont;
  UIAtlas atlas;
};

// Centre of palette entry i and of slot s on the screen.
inline constexpr int PaletteX(int entry) { return 617 + 64 * (entry % 5) + 27; }
inline constexpr int PaletteY(int entry) { return (entry < 5 ? 352 : 418) + 27; }
inline constexpr int SlotX(int slot) { return (slot % 2 == 0 ? 439 : 499) + 27; }
inline constexpr int SlotY(int slot) { return (slot < 2 ? 44 : 104) + 27; }

}  // namespace torq::testing
