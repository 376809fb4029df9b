#include "tools/runner/scenario_runner.h"
#include "tools/runner/timing_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "app/program.h"
#include "app/program_entry.h"
#include "controller/firmware_update.h"
#include "online/settings_document.h"
#include "platform/dialogs/scripted/scripted_dialogs.h"
#include "platform/engine/window_scale.h"
#include "sim/firmware_image_rule.h"
#include "sim/flash_file.h"
#include "sim/virtual_controller.h"
#include "tools/runner/command_registry.h"
#include "tools/runner/controller_commands.h"
#include "tools/runner/desktop_cursor_engine.h"
#include "tools/runner/runner_context.h"
#include "tools/runner/transcript.h"

namespace torq {
namespace {

TranscriptEvent DialogEvent(const DialogCall& call) {
  switch (call.kind) {
    case DialogCall::Kind::Message: {
      TranscriptEvent event("message");
      event.Text("caption", call.caption)
          .Text("text", call.text)
          .Text("icon", IconName(call.icon))
          .Text("buttons", ButtonsName(call.buttons));
      if (call.unanswered) {
        event.Null("answer");
      } else {
        event.Text("answer", AnswerName(call.answer));
      }
      return event;
    }
    case DialogCall::Kind::FileDialog: {
      TranscriptEvent event("file-dialog");
      event.Text("kind", call.fileKind == FileDialogKind::Open ? "open" : "save").Text("filter", call.filter);
      if (call.path) {
        event.Text("answer", *call.path);
      } else {
        event.Null("answer");
      }
      return event;
    }
    case DialogCall::Kind::OpenUrl: break;
  }
  TranscriptEvent event("open-url");
  event.Text("url", call.url);
  return event;
}

std::string UnansweredText(const ScriptedDialogs& dialogs) {
  for (const DialogCall& call : dialogs.Calls()) {
    if (!call.unanswered) continue;
    if (call.kind == DialogCall::Kind::Message) {
      return "a message box had no fitting answer queued: " + call.text;
    }
    return std::string("a ") + (call.fileKind == FileDialogKind::Open ? "open" : "save") +
           " file dialog had no choice queued (filter " + call.filter + ")";
  }
  return {};
}

// The script and where it stands.
class ScriptDriver {
 public:
  ScriptDriver(std::vector<std::string> lines, const CommandRegistry& registry, RunnerContext& context)
      : lines_(std::move(lines)), registry_(registry), context_(context) {}

  // Called before every frame: runs script lines until one asks for a frame. False ends
  // the loop (the script is over or has failed).
  bool BeforeFrame() {
    std::lock_guard lock(mutex_);
    NoteStateChange();
    if (!context_.Failed()) {
      std::string unanswered = UnansweredText(context_.Dialogs());
      if (!unanswered.empty()) context_.Fail(unanswered);
    }
    while (!context_.Failed()) {
      auto& steps = context_.Steps();
      if (steps.empty()) {
        if (RunNextLine()) continue;
        if (!FinalFrameDue()) return false;
        AdvanceControllerClock();
        return true;
      }
      RunnerContext::Step& step = steps.front();
      switch (step.kind) {
        case RunnerContext::Step::Kind::Frame:
          steps.pop_front();
          AdvanceControllerClock();
          return true;
        case RunnerContext::Step::Kind::Do: {
          auto action = std::move(step.action);
          steps.pop_front();
          action();
          break;
        }
        case RunnerContext::Step::Kind::Wait:
          if (step.done()) {
            steps.pop_front();
            break;
          }
          if (step.framesLeft-- <= 0) {
            context_.Fail(step.failure);
            break;
          }
          AdvanceControllerClock();
          return true;
      }
    }
    return false;
  }

  // A box or chooser is open and nothing is queued for it: the script lines right after
  // the one that opened it may answer it. Only answering lines are read here.
  void AnswerOpenDialog() {
    std::lock_guard lock(mutex_);
    while (next_ < lines_.size()) {
      std::vector<std::string> words;
      if (!SplitScriptLine(lines_[next_], words)) return;
      if (words.empty()) {
        ++next_;
        continue;
      }
      if (words[0] != "answer" && words[0] != "choose-file" && words[0] != "choose-cancel") return;
      ++next_;
      context_.lineNumber = static_cast<int>(next_);
      const RunnerCommand* command = registry_.Find(words[0]);
      std::string error;
      std::vector<std::string> arguments(words.begin() + 1, words.end());
      if (command == nullptr || !(*command)(context_, arguments, error)) Fail(words[0] + ": " + error);
      return;
    }
  }

  // The script is over: one more frame lets the input of its last lines take effect.
  [[nodiscard]] bool FinalFrameDue() {
    if (finalFrameRun_) return false;
    finalFrameRun_ = true;
    return true;
  }

  void NoteStateChange() {
    if (context_.program == nullptr) return;
    const AppState state = context_.program->shell.appState;
    if (state == lastState_) return;
    context_.Log().Add(TranscriptEvent("state")
                           .Number("from", StateNumber(lastState_))
                           .Number("to", StateNumber(state))
                           .Number("frame", context_.Engine().FrameCount()));
    lastState_ = state;
  }

 private:
  // False when the script has no more lines.
  bool RunNextLine() {
    while (next_ < lines_.size()) {
      const std::string& line = lines_[next_++];
      context_.lineNumber = static_cast<int>(next_);
      std::vector<std::string> words;
      if (!SplitScriptLine(line, words)) {
        Fail("unterminated quote");
        return true;
      }
      if (words.empty()) continue;
      const RunnerCommand* command = registry_.Find(words[0]);
      if (command == nullptr) {
        Fail("unknown command \"" + words[0] + "\"");
        return true;
      }
      std::string error;
      std::vector<std::string> arguments(words.begin() + 1, words.end());
      if (!(*command)(context_, arguments, error)) Fail(words[0] + ": " + error);
      return true;
    }
    return false;
  }

  void Fail(const std::string& message) {
    context_.Fail("line " + std::to_string(context_.lineNumber) + ": " + message);
  }

  // The virtual controller's clock moves 1/60 s a frame, so that timed controller
  // behaviour (a reset controller leaving and coming back) follows the frames. While a
  // worker thread owns the controller, its own waits move the clock instead: frames run
  // far faster than a worker on a loaded machine, and moving the clock under a waiting
  // worker would expire its time-outs for no reason.
  void AdvanceControllerClock() {
    if (!context_.transport || context_.program == nullptr) return;
    ++frames_;
    if (WriteRunning(context_.program->shell) || context_.program->firmware.Running()) {
      advancedMs_ = frames_ * 1000 / 60;
      return;
    }
    std::uint64_t due = frames_ * 1000 / 60;
    context_.transport->AdvanceClock(due - advancedMs_);
    advancedMs_ = due;
  }

  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  const CommandRegistry& registry_;
  RunnerContext& context_;
  AppState lastState_ = STATE_WAITING;
  bool finalFrameRun_ = false;
  // A worker thread's box may read answering lines while the main thread is between frames.
  std::recursive_mutex mutex_;
  std::uint64_t frames_ = 0;
  std::uint64_t advancedMs_ = 0;
};

bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  std::ifstream file(path);
  if (!file) return false;
  std::string line;
  while (std::getline(file, line)) lines.push_back(line);
  return !file.bad();
}
// The whole virtual flash of the run's controller (the one plugged last), kVirtualFlashSize
// bytes, once more at the end (the file has followed it all along).
bool WriteWholeFlash(RunnerContext& context, const FlashFile& file) {
  if (!context.controller) return false;
  return file.WriteWhole(context.controller->ReadFlash(0, kVirtualFlashSize));
}

}  // namespace

bool ParseRunnerArguments(const std::vector<std::string>& arguments, RunnerOptions& options, bool& isRunner,
                          std::string& error) {
  isRunner = false;
  CLI::App parser;
  // --help is an unknown argument like any other: the caller prints the usage.
  parser.set_help_flag();
  parser.allow_extras();
  parser.add_flag("--headless", options.headless);
  const std::pair<const char*, std::string*> valued[] = {
      {"--script", &options.scriptPath},        {"--transcript", &options.transcriptPath},
      {"--settings-url", &options.settingsUrl}, {"--flash-out", &options.flashOutPath},
      {"--state-dir", &options.stateDir},
  };
  for (const auto& [name, target] : valued) {
    parser.add_option(name, *target)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  }
  std::string scaleText;
  CLI::Option* scaleOption =
      parser.add_option("--scale", scaleText)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // CLI11 takes its arguments last first, without the program name.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  if (!reversed.empty()) reversed.pop_back();
  try {
    parser.parse(reversed);
  } catch (const CLI::ArgumentMismatch& mismatch) {
    // The message starts with the option that lacks its value.
    const std::string what = mismatch.what();
    error = what.substr(0, what.find(':')) + " needs a value";
    return false;
  } catch (const CLI::ParseError& failure) {
    error = failure.what();
    return false;
  }
  isRunner = options.headless;
  if (scaleOption->count() > 0) {
    options.scale = ParseWindowScale(scaleText);
    if (!options.scale) {
      error = "--scale takes a whole number from 1 to 4";
      return false;
    }
  }
  if (const std::vector<std::string> extra = parser.remaining(); !extra.empty()) {
    error = "unknown argument \"" + extra.front() + "\"";
    return false;
  }
  if (!options.headless) {
    if (!options.scriptPath.empty() || !options.transcriptPath.empty() || !options.flashOutPath.empty() ||
        !options.stateDir.empty()) {
      error = "--script, --transcript, --flash-out and --state-dir need --headless";
      return false;
    }
    return true;
  }
  if (options.scale) {
    error = "--scale is for the window, not --headless";
    return false;
  }
  if (options.scriptPath.empty() || options.transcriptPath.empty()) {
    error = "--headless needs --script FILE and --transcript OUT.jsonl";
    return false;
  }
  return true;
}

ProgramEnd RunScenario(const RunnerOptions& options) {
  bool fetchStillRunning = false;
  std::vector<std::string> lines;
  if (!ReadLines(options.scriptPath, lines)) {
    std::fprintf(stderr, "torq-demo: cannot read the script \"%s\"\n", options.scriptPath.c_str());
    return ProgramEnd{kRunnerBadSetup, fetchStillRunning};
  }

  CommandRegistry registry;
  RegisterBuiltInCommands(registry);
  RegisterControllerCommands(registry);
  RegisterTimingCommand(registry);

  Transcript transcript;
  ScriptedDialogs dialogs;
  dialogs.SetObserver([&transcript](const DialogCall& call) { transcript.Add(DialogEvent(call)); });

  auto engine = std::make_unique<DesktopCursorEngine>();
  HeadlessEngine* headless = engine.get();
  // The log goes beside the transcript, not into the user's own state folder.
  std::filesystem::path transcriptPath(options.transcriptPath);
  std::filesystem::path logDirectory = transcriptPath.has_parent_path() ? transcriptPath.parent_path() : ".";
  headless->SetLogDirectory(logDirectory.string());
  headless->SetLogObserver(
      [&transcript](std::string_view line) { transcript.Add(TranscriptEvent("log").Text("text", line)); });

  RunnerContext context(*headless, dialogs, transcript);
  // A controller that the script plugs in and out (the controller commands). After a reset
  // it starts the installed application only when the firmware image is whole.
  VirtualSetup setup = CreateVirtualController({}, LinkMode::Instant, false);
  setup.transport->SetDefaultFirmwareRule(FirmwareImageRule());
  context.transport = setup.transport;
  context.controller = setup.controller;
  // The flash file follows the controller from the start, every chunk as it is written: a
  // run killed in the middle of a write leaves exactly the flash the controller holds.
  FlashFile flashOut;
  if (!options.flashOutPath.empty()) {
    if (flashOut.Open(options.flashOutPath) != FileOutcome::Done || !flashOut.Follow(*setup.controller)) {
      std::fprintf(stderr, "torq-demo: cannot write the flash \"%s\"\n", options.flashOutPath.c_str());
      return ProgramEnd{kRunnerBadSetup, fetchStillRunning};
    }
    context.flashOut = &flashOut;
  }

  ScriptDriver driver(std::move(lines), registry, context);
  headless->SetFrameDriver([&driver] { return driver.BeforeFrame(); });
  dialogs.SetAnswerSource([&driver] { driver.AnswerOpenDialog(); });

  ProgramPlatform platform;
  platform.createEngine = [&engine](int version) -> std::unique_ptr<Engine> {
    if (version != 0x180 || !engine) return nullptr;
    return std::move(engine);
  };
  platform.dialogs = &dialogs;
  platform.transport = setup.transport;
  // Only a run that names a state folder keeps a journal: a test never sees the user's own.
  platform.stateFolder = options.stateDir;
  platform.onProgramBuilt = [&context, &options](Program& program) {
    context.program = &program;
    program.settings.urlOverride = options.settingsUrl;
    // A file job ends, and its outcome is applied, within the frame that started it: the
    // scripts answer the boxes that follow from a file right after the line that chose it.
    program.fileJobs.SetPacing(FileWorker::Pacing::Stepped);
  };
  platform.onLoopEnded = [&](Engine&) {
    context.deviceChanges.reset();
    driver.NoteStateChange();
    if (headless->Stopped()) transcript.Add(TranscriptEvent("exit").Number("frame", headless->FrameCount()));
  };
  platform.onProgramEnding = [&fetchStillRunning](Program& program) {
    fetchStillRunning = program.settingsFetch.WorkerRunning();
  };
  (void)RunProgram(platform);

  // The flash is kept whether the script went through or stopped, so that a later run can
  // start from what this one left (controller plug flash=FILE).
  if (context.controller) FlashFile::Detach(*context.controller);
  if (!options.flashOutPath.empty() && !WriteWholeFlash(context, flashOut)) {
    std::fprintf(stderr, "torq-demo: cannot write the flash \"%s\"\n", options.flashOutPath.c_str());
    (void)transcript.WriteTo(options.transcriptPath);
    return ProgramEnd{kRunnerBadSetup, fetchStillRunning};
  }
  if (!context.Failed()) {
    std::string unanswered = UnansweredText(dialogs);
    if (!unanswered.empty()) context.Fail(unanswered);
  }
  if (!transcript.WriteTo(options.transcriptPath)) {
    std::fprintf(stderr, "torq-demo: cannot write the transcript \"%s\"\n", options.transcriptPath.c_str());
    return ProgramEnd{kRunnerBadSetup, fetchStillRunning};
  }
  if (context.Failed()) {
    std::fprintf(stderr, "torq-demo: %s\n", context.Failure().c_str());
    return ProgramEnd{kRunnerScriptFailed, fetchStillRunning};
  }
  return ProgramEnd{kRunnerOk, fetchStillRunning};
}

}  // namespace torq
