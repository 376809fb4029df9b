// The settings document arrives while the window already runs: the whole program on a
// headless engine, its real fetch against a loopback server that holds its answer until
// the window has drawn a few frames.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/frame_loop.h"
#include "app/frame_prompts.h"
#include "app/program.h"
#include "app/program_entry.h"
#include "online/settings_document.h"
#include "platform/dialogs/scripted/scripted_dialogs.h"
#include "platform/engine/headless/headless_engine.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/proxy_environment.h"
#include "tests/support/temp_dir.h"

namespace torq {
namespace {

using testing::LoopbackHttpServer;

constexpr std::int64_t kFramesBeforeTheAnswer = 3;

struct Seen {
  std::int64_t framesBeforeTheAnswer = -1;  // frames the window had drawn when the answer went
  std::int64_t promptFrame = -1;            // the frame in which the newer-version prompt showed
  bool updateAvailableBeforeTheAnswer = false;
  bool endedByTheProgram = false;  // not by the test's deadline
};

TEST(LateSettingsDocumentThreaded, WindowRunsFirstAndTheNoticeComesWithTheDocument) {
  testing::DirectConnection direct;
  testing::TempDir logFolder("torq-late-settings");
  LoopbackHttpServer server(LoopbackHttpServer::Behaviour::AnswerWhenReleased);
  ASSERT_TRUE(server.Running());
  server.SetReply({200, std::string(kAcceptedDocumentStart) +
                            "<settings><version>103</version><download>https://example.test/get-1.3</download>"
                            "</settings>"});

  ScriptedDialogs dialogs;
  dialogs.QueueAnswer(MessageAnswer::Yes);
  Seen seen;
  HeadlessEngine* headless = nullptr;
  Program* running = nullptr;
  dialogs.SetObserver([&](const DialogCall& call) {
    if (call.kind == DialogCall::Kind::Message && seen.promptFrame < 0) seen.promptFrame = headless->FrameCount();
  });

  ProgramPlatform platform;
  platform.dialogs = &dialogs;
  platform.onProgramBuilt = [&](Program& program) {
    running = &program;
    program.settings.urlOverride = server.Url();
  };
  platform.createEngine = [&](int) -> std::unique_ptr<Engine> {
    auto engine = std::make_unique<HeadlessEngine>();
    engine->SetLogDirectory(logFolder.path().string());
    headless = engine.get();
    const auto deadline = std::chrono::steady_clock::now() + kSettingsTotalTimeout + std::chrono::seconds(4);
    engine->SetFrameDriver([&, deadline] {
      if (headless->FrameCount() == kFramesBeforeTheAnswer) {
        seen.framesBeforeTheAnswer = headless->FrameCount();
        seen.updateAvailableBeforeTheAnswer = running->shell.updateAvailable;
        server.ReleaseAnswers();
      }
      if (headless->FrameCount() > kFramesBeforeTheAnswer) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return std::chrono::steady_clock::now() < deadline;
    });
    return engine;
  };
  platform.onLoopEnded = [&](Engine&) { seen.endedByTheProgram = headless->Stopped(); };
  (void)RunProgram(platform);

  // The request was made at start-up, yet the window drew its frames while it went unanswered.
  EXPECT_EQ(server.RequestHeads().size(), 1u);
  EXPECT_EQ(seen.framesBeforeTheAnswer, kFramesBeforeTheAnswer);
  EXPECT_FALSE(seen.updateAvailableBeforeTheAnswer);
  // The document still raised the prompt once it came, and Yes opened its download page.
  EXPECT_GT(seen.promptFrame, kFramesBeforeTheAnswer);
  std::vector<std::string> boxes;
  std::vector<std::string> opened;
  for (const DialogCall& call : dialogs.Calls()) {
    if (call.kind == DialogCall::Kind::Message) boxes.push_back(call.text);
    if (call.kind == DialogCall::Kind::OpenUrl) opened.push_back(call.url);
  }
  EXPECT_EQ(boxes, std::vector<std::string>{kNewerVersionQuestion});
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.test/get-1.3"});
  EXPECT_TRUE(seen.endedByTheProgram);
}

}  // namespace
}  // namespace torq
