// Start-up and shutdown run in a fixed order; a window that cannot be created ends the
// program quietly.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/main_screen.h"
#include "app/program.h"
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

// Notes the engine calls start-up and shutdown make, in order. The callbacks the program
// takes back once it has shut the engine down are noted apart, in cleared.
class OrderEngine : public HeadlessEngine {
 public:
  OrderEngine(std::shared_ptr<Calls> calls, std::shared_ptr<Calls> cleared, bool initiates,
              std::function<void()> onShutdown)
      : calls_(std::move(calls)),
        cleared_(std::move(cleared)),
        initiates_(initiates),
        onShutdown_(std::move(onShutdown)) {}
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
    (func ? calls_ : cleared_)->push_back(state == HGE_FRAMEFUNC ? "framefunc" : "renderfunc");
    HeadlessEngine::System_SetState(state, std::move(func));
  }
  bool System_Initiate(bool captioned) override {
    calls_->push_back(std::string("initiate=") + (captioned ? "1" : "0"));
    return initiates_ && HeadlessEngine::System_Initiate(captioned);
  }
  void Window_Move(int left, int top, int width, int height) override {
    calls_->push_back("move=" + std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(width) + "x" +
                      std::to_string(height));
    HeadlessEngine::Window_Move(left, top, width, height);
  }
  // A picture the window shows.
  void Gfx_EndScene() override {
    calls_->push_back("picture");
    HeadlessEngine::Gfx_EndScene();
  }
  bool System_Start() override {
    calls_->push_back("start");
    return HeadlessEngine::System_Start();
  }
  void System_Shutdown() override {
    if (!releasing_) {
      calls_->push_back("shutdown");
      onShutdown_();
    }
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
  std::shared_ptr<Calls> cleared_;
  bool initiates_;
  std::function<void()> onShutdown_;
  bool releasing_ = false;
};

// Lives as long as the program whose services hold it; notes its end.
struct ProgramLifetime {
  explicit ProgramLifetime(std::function<void()> ended) : ended_(std::move(ended)) {}
  ProgramLifetime(const ProgramLifetime&) = delete;
  ProgramLifetime& operator=(const ProgramLifetime&) = delete;
  ~ProgramLifetime() { ended_(); }

 private:
  std::function<void()> ended_;
};

// What the shell still holds when the program shuts the engine down.
struct ShellAtShutdown {
  int ellipsisWidth = -1;
  const UIAtlas* uiAtlas = nullptr;
  const hgeFont* smallFont = nullptr;
};

class ProgramEntryTest : public ::testing::Test {
 protected:
  // The test's services replace the program's own once RunProgram has built it.
  void InstallServices(Program& built) {
    program = &built;
    ProgramServices& services = program->services;
    services.startSettingsFetch = [this] { calls->push_back("fetch"); };
    // The fetch ends before the first frame; the frames after it hear of it no more.
    services.receiveSettingsDocument = [this] { return std::exchange(fetchAccepted, false); };
    services.applySettingsDocument = [this] { calls->push_back("apply"); };
    services.loadComboDatabase = [this] { calls->push_back("load-combos"); };
    services.computeEllipsisWidth = [this] {
      calls->push_back("ellipsis");
      return 9;
    };
    services.registerControllerNotifications = [this](WindowHandle window) {
      calls->push_back(window != 0 ? "register" : "register-without-window");
      if (arrivalBeforeFirstFrame) {
        program->deviceChanges.DeviceArrived("/dev/hidraw7");
      }
      // The main screen exists by now, waiting for a controller.
      EXPECT_NE(program->titleBar.Panel(), nullptr);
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
      EXPECT_NE(program->titleBar.Panel(), nullptr);
    };
    auto lifetime = std::make_shared<ProgramLifetime>([this] {
      callsWhenProgramEnded = calls->size();
      program = nullptr;
    });
    services.discardImage = [this, lifetime] {
      calls->push_back("discard-image");
      EXPECT_EQ(program->titleBar.Panel(), nullptr);
      EXPECT_FALSE(program->shell.controllerConnected);
    };
    services.freeComboDatabase = [this] {
      calls->push_back("free-combos");
      EXPECT_NE(program->shell.uiAtlas, nullptr);
    };
  }

  int Run(bool initiates) {
    ProgramPlatform platform;
    platform.dialogs = &dialogs;
    platform.onProgramBuilt = [this](Program& built) { InstallServices(built); };
    platform.createEngine = [this, initiates](int version) -> std::unique_ptr<Engine> {
      calls->push_back("create=" + std::to_string(version));
      auto engine = std::make_unique<OrderEngine>(calls, cleared, initiates, [this] {
        atShutdown = {program->shell.ellipsisWidth, program->shell.uiAtlas, program->shell.smallFont};
      });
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

  std::shared_ptr<Calls> calls = std::make_shared<Calls>();
  std::shared_ptr<Calls> cleared = std::make_shared<Calls>();
  ScriptedDialogs dialogs;
  // The program RunProgram built, while it lives.
  Program* program = nullptr;
  // How many engine calls had been made when the program ended (none: it never did).
  std::size_t callsWhenProgramEnded = 0;
  ShellAtShutdown atShutdown;
  bool fetchAccepted = true;
  // A controller's arrival notice is posted as soon as the notifications start.
  bool arrivalBeforeFirstFrame = false;
};

TEST_F(ProgramEntryTest, StartsAndEndsInOrder) {
  EXPECT_EQ(Run(true), 0);
  const Calls expected = {"create=384", "logfile=TorqCustomizer.log", "framefunc", "renderfunc",
                          "title=Torq Customizer v1.2", "width=1024", "height=600", "dontsuspend=1", "hidemouse=0",
                          "usesound=0", "windowed=1", "bpp=32", "fps=60", "initiate=0", "fetch",
                          "move=" + std::to_string(HeadlessEngine::kInitialLeft) + "," +
                              std::to_string(HeadlessEngine::kInitialTop) + ",1024x600",
                          "load-combos", "ellipsis", "register", "start",
                          // The first frame applies the document that arrived and shows the waiting screen;
                          // only then is a plugged-in controller searched for.
                          "apply", "picture", "search", "picture", "loop-ended", "close-controller", "discard-image",
                          "free-combos", "shutdown", "release"};
  EXPECT_EQ(*calls, expected);
  EXPECT_EQ(atShutdown.ellipsisWidth, 9);
  // Nothing is left holding the engine: the program is gone before the engine is released.
  EXPECT_EQ(program, nullptr);
  EXPECT_EQ(callsWhenProgramEnded, calls->size() - 1);
  EXPECT_EQ(atShutdown.uiAtlas, nullptr);
  EXPECT_EQ(atShutdown.smallFont, nullptr);
  EXPECT_EQ(*cleared, (Calls{"framefunc", "renderfunc"}));
}

TEST_F(ProgramEntryTest, RefusedSettingsDocumentIsNotApplied) {
  fetchAccepted = false;
  EXPECT_EQ(Run(true), 0);
  EXPECT_EQ(std::count(calls->begin(), calls->end(), "apply"), 0);
  EXPECT_EQ(std::count(calls->begin(), calls->end(), "fetch"), 1);
}

// A controller plugged in before the first search is connected through its notice alone.
TEST_F(ProgramEntryTest, ControllerThatArrivesFirstIsNotSearchedFor) {
  arrivalBeforeFirstFrame = true;
  EXPECT_EQ(Run(true), 0);
  EXPECT_EQ(std::count(calls->begin(), calls->end(), "search"), 0);
  EXPECT_EQ(std::count(calls->begin(), calls->end(), "/DEV/HIDRAW7"), 1);
}

TEST_F(ProgramEntryTest, WindowThatCannotStartEndsQuietly) {
  EXPECT_EQ(Run(false), 0);
  ASSERT_GE(calls->size(), 3u);
  EXPECT_EQ(calls->at(calls->size() - 3), "initiate=0");
  EXPECT_EQ(calls->at(calls->size() - 2), "shutdown");
  EXPECT_EQ(calls->back(), "release");
  EXPECT_EQ(*cleared, (Calls{"framefunc", "renderfunc"}));
  EXPECT_TRUE(dialogs.Calls().empty());
}

TEST(WindowTitle, IsCutToItsBuffer) {
  EXPECT_EQ(FormatWindowTitle("1.2"), "Torq Customizer v1.2");
  std::string longVersion(300, '9');
  EXPECT_EQ(FormatWindowTitle(longVersion.c_str()).size(), static_cast<std::size_t>(kTitleBufferSize - 1));
}

}  // namespace
}  // namespace torq::testing
