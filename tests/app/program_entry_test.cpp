// Start-up and shutdown run in a fixed order; a window that cannot be created ends the
// program quietly.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/main_screen.h"
#include "app/program_entry.h"
#include "app/program_services.h"
#include "app/shell_state.h"
#include "app/state_machine.h"
#include "config/configuration_record.h"
#include "platform/dialogs/scripted/scripted_dialogs.h"
#include "platform/engine/headless/headless_engine.h"
#include "shell_fixture.h"

namespace torq::testing {
namespace {

using Calls = std::vector<std::string>;

// Notes the engine calls start-up and shutdown make, in order.
class OrderEngine : public HeadlessEngine {
 public:
  OrderEngine(std::shared_ptr<Calls> calls, bool initiates) : calls_(std::move(calls)), initiates_(initiates) {}
  void System_SetState(EngineBoolState state, bool value) override {
    static const char* names[] = {"windowed", "dontsuspend", "hidemouse", "usesound"};
    calls_->push_back(std::string(names[state]) + "=" + (value ? "1" : "0"));
    HeadlessEngine::System_SetState(state, value);
  }
  void System_SetState(EngineIntState state, int value) override {
    static const char* names[] = {"width", "height", "bpp", "fps"};
    calls_->push_back(std::string(names[state]) + "=" + std::to_string(value));
    HeadlessEngine::System_SetState(state, value);
  }
  void System_SetState(EngineStringState state, const char* value) override {
    calls_->push_back(std::string(state == HGE_TITLE ? "title" : "logfile") + "=" + value);
    HeadlessEngine::System_SetState(state, value);
  }
  void System_SetState(EngineFuncState state, FrameFunc func) override {
    calls_->push_back(state == HGE_FRAMEFUNC ? "framefunc" : "renderfunc");
    HeadlessEngine::System_SetState(state, std::move(func));
  }
  void System_SetStateMsgFunc(int state, MessageFunc hook) override {
    calls_->push_back("msgfunc=" + std::to_string(state));
    HeadlessEngine::System_SetStateMsgFunc(state, std::move(hook));
  }
  bool System_Initiate(bool captioned) override {
    calls_->push_back(std::string("initiate=") + (captioned ? "1" : "0"));
    return initiates_ && HeadlessEngine::System_Initiate(captioned);
  }
  void Window_Move(int left, int top, int width, int height) override {
    calls_->push_back("move=" + std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(width) +
                      "x" + std::to_string(height));
    HeadlessEngine::Window_Move(left, top, width, height);
  }
  bool System_Start() override {
    calls_->push_back("start");
    return HeadlessEngine::System_Start();
  }
  void System_Shutdown() override {
    if (!releasing_) calls_->push_back("shutdown");
    HeadlessEngine::System_Shutdown();
  }
  void Release() override {
    calls_->push_back("release");
    releasing_ = true;  // Release shuts a running engine down itself; that is not the program's call
    HeadlessEngine::Release();
    releasing_ = false;
  }

 private:
  std::shared_ptr<Calls> calls_;
  bool initiates_;
  bool releasing_ = false;
};

class ProgramEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls = std::make_shared<Calls>();
    ProgramServices& services = program->services;
    services.fetchSettingsDocument = [this] {
      calls->push_back("fetch");
      return fetchAccepted;
    };
    services.applySettingsDocument = [this] { calls->push_back("apply"); };
    services.loadComboDatabase = [this] { calls->push_back("load-combos"); };
    services.computeEllipsisWidth = [this] {
      calls->push_back("ellipsis");
      return 9;
    };
    services.registerControllerNotifications = [this](WindowHandle window) {
      calls->push_back(window != 0 ? "register" : "register-without-window");
      // The main screen exists by now, waiting for a controller.
      EXPECT_NE(program->mainScreen.titlePanel.get(), nullptr);
      EXPECT_EQ(program->shell.appState, STATE_WAITING);
      return std::make_unique<DeviceChangeWatch>();
    };
    services.connectController = [this](const char* path) {
      calls->push_back(path == nullptr ? "search" : path);
      // Something left over from a frame must not count as a change at exit.
      program->live.unsavedChanges = true;
    };
    services.closeController = [this] {
      calls->push_back("close-controller");
      EXPECT_FALSE(program->live.unsavedChanges);
      EXPECT_NE(program->mainScreen.titlePanel.get(), nullptr);
    };
    services.discardImage = [this] {
      calls->push_back("discard-image");
      EXPECT_EQ(program->mainScreen.titlePanel.get(), nullptr);
      EXPECT_FALSE(program->shell.controllerConnected);
    };
    services.freeComboDatabase = [this] {
      calls->push_back("free-combos");
      EXPECT_NE(program->shell.uiAtlas, nullptr);
    };
  }
  void TearDown() override { ResetProgramServices(); }

  int Run(bool initiates) {
    ProgramPlatform platform;
    platform.dialogs = &dialogs;
    platform.createEngine = [this, initiates](int version) -> std::unique_ptr<Engine> {
      calls->push_back("create=" + std::to_string(version));
      auto engine = std::make_unique<OrderEngine>(calls, initiates);
      engine->SetLogDirectory(TemporaryFolder("entry"));
      // Two frames, then the loop ends.
      engine->SetFrameDriver([raw = engine.get()] { return raw->FrameCount() < 2; });
      return engine;
    };
    platform.onLoopEnded = [this](Engine&) {
      calls->push_back("loop-ended");
      EXPECT_NE(program->shell.smallFont, nullptr);
    };
    return RunProgram(platform);
  }

  std::shared_ptr<Calls> calls;
  ScriptedDialogs dialogs;
  bool fetchAccepted = true;
};

TEST_F(ProgramEntryTest, StartsAndEndsInOrder) {
  EXPECT_EQ(Run(true), 0);
  const Calls expected = {
      "create=384", "logfile=TorqCustomizer.log", "framefunc", "renderfunc", "msgfunc=100",
      "title=Torq Customizer v1.2", "width=1024", "height=600", "dontsuspend=1", "hidemouse=0", "usesound=0",
      "windowed=1", "bpp=32", "fps=60", "initiate=0", "fetch", "apply",
      "move=" + std::to_string(HeadlessEngine::kInitialLeft) + "," + std::to_string(HeadlessEngine::kInitialTop) +
          ",1024x600",
      "load-combos", "ellipsis", "register", "search", "start", "loop-ended", "close-controller", "discard-image",
      "free-combos", "shutdown", "release"};
  EXPECT_EQ(*calls, expected);
  EXPECT_EQ(program->shell.ellipsisWidth, 9);
  EXPECT_EQ(program->shell.engine, nullptr);
  EXPECT_EQ(program->shell.uiAtlas, nullptr);
  EXPECT_EQ(program->shell.smallFont, nullptr);
}

TEST_F(ProgramEntryTest, RefusedSettingsDocumentIsNotApplied) {
  fetchAccepted = false;
  EXPECT_EQ(Run(true), 0);
  EXPECT_EQ(std::count(calls->begin(), calls->end(), "apply"), 0);
  EXPECT_EQ(std::count(calls->begin(), calls->end(), "fetch"), 1);
}

TEST_F(ProgramEntryTest, WindowThatCannotStartEndsQuietly) {
  EXPECT_EQ(Run(false), 0);
  ASSERT_GE(calls->size(), 3u);
  EXPECT_EQ(calls->at(calls->size() - 3), "initiate=0");
  EXPECT_EQ(calls->at(calls->size() - 2), "shutdown");
  EXPECT_EQ(calls->back(), "release");
  EXPECT_TRUE(dialogs.Calls().empty());
}

TEST(WindowTitle, IsCutToItsBuffer) {
  EXPECT_EQ(FormatWindowTitle("1.2"), "Torq Customizer v1.2");
  std::string longVersion(300, '9');
  EXPECT_EQ(FormatWindowTitle(longVersion.c_str()).size(), static_cast<std::size_t>(kTitleBufferSize - 1));
}

}  // namespace
}  // namespace torq::testing
