// A started shell without the frame loop: a headless window, the program's own atlas and
// fonts, the main screen built, scripted dialogs, and no controller. Tests drive the frame
// function and the render function by hand.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/frame_loop.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "app/shell_state.h"
#include "app/state_machine.h"
#include "assets/atlas_rects.h"
#include "assets/embedded_assets.h"
#include "config/configuration_record.h"
#include "platform/dialogs/scripted/scripted_dialogs.h"
#include "platform/engine/headless/headless_engine.h"
#include "platform/engine/hge_font.h"
#include "tests/support/embedded_font.h"
#include "tests/support/program_fixture.h"
#include "tools/runner/desktop_cursor_engine.h"
#include "ui/draw.h"
#include "ui/program_atlas.h"
#include "ui/ui_atlas.h"

namespace torq::testing {

// A folder for this test process, removed when the process ends.
inline std::string TemporaryFolder(const std::string& name) {
  struct Cleanup {
    std::vector<std::filesystem::path> folders;
    ~Cleanup() {
      for (const auto& folder : folders) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
      }
    }
  };
  static Cleanup cleanup;
  auto folder = std::filesystem::temp_directory_path() / ("torq-shell-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  if (std::find(cleanup.folders.begin(), cleanup.folders.end(), folder) == cleanup.folders.end()) {
    cleanup.folders.push_back(folder);
  }
  return folder.string();
}

class ShellFixture : public ProgramFixture {
 protected:
  void SetUp() override {
    // No controller: the connect routine finds nothing, removal only clears the flags.
    program->services.connectController = [this](const char* path) {
      connectedPaths.push_back(path ? path : "(search)");
    };
    program->services.controllerRemoved = [this] {
      ++removals;
      program->shell.controllerConnected = false;
    };

    engine.SetLogObserver([this](std::string_view line) {
      logLines.emplace_back(line);
      log.Add(line);
    });
    engine.System_SetState(HGE_LOGFILE, "TorqCustomizer.log");
    engine.System_SetState(HGE_FRAMEFUNC, [this] { return program->frameLoop.Frame(); });
    engine.System_SetState(HGE_RENDERFUNC, [this] { return program->frameLoop.Render(); });
    ASSERT_TRUE(engine.System_Initiate(false));
    program->shell.supportPageUrl = "https://support.example/";

    auto rects = assets::AtlasRects();
    auto picture = assets::Find("atlas.png");
    ASSERT_TRUE(atlas.Create(engine, rects.data(), static_cast<std::int32_t>(rects.size()), PROGRAM_BOX_STYLES,
                             picture.data(), picture.size()));
    ASSERT_TRUE(DefineProgramBoxStyles(atlas));
    program->shell.uiAtlas = &atlas;
    smallFont = EmbeddedFont(engine, "myriad_16s.fnt", "myriad_16s.png");
    largeFont = EmbeddedFont(engine, "myriad_20s.fnt", "myriad_20s.png");
    ASSERT_TRUE(smallFont->IsValid());
    ASSERT_TRUE(largeFont->IsValid());
    program->shell.smallFont = smallFont.get();
    program->shell.largeFont = largeFont.get();
    program->BuildScreens();
  }

  void TearDown() override {
    program->DestroyScreens();
    atlas.Destroy();
    program->shell.uiAtlas = nullptr;
    program->shell.smallFont = nullptr;
    program->shell.largeFont = nullptr;
    smallFont.reset();
    largeFont.reset();
    engine.Release();
  }

  // One frame as the engine runs it: the frame function, then (unless it ended the
  // program) the render function. Returns the frame function's result.
  bool Frame() {
    bool end = program->frameLoop.Frame();
    if (!end) program->frameLoop.Render();
    return end;
  }

  [[nodiscard]] bool Logged(const std::string& line) const {
    for (const std::string& logged : logLines) {
      if (logged == line) return true;
    }
    return false;
  }

  UIAtlas atlas;
  std::unique_ptr<hgeFont> smallFont;
  std::unique_ptr<hgeFont> largeFont;
  std::vector<std::string> logLines;
  std::vector<std::string> connectedPaths;
  int removals = 0;
};

}  // namespace torq::testing
