// torqctl: the controller from the command line, over the same core as the window.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "platform/log/log_text.h"

#include "tools/torqctl/combo_catalogue.h"
#include "tools/torqctl/command_line.h"
#include "tools/torqctl/confirmation.h"
#include "tools/torqctl/controller_session.h"
#include "tools/torqctl/info_report.h"
#include "tools/torqctl/interrupt_watcher.h"
#include "tools/torqctl/progress_display.h"

namespace torq::torqctl {
namespace {

// Every line reaches a terminal, and may hold outside text (file names, device paths, another
// program's note of itself): each is masked, so no escape, bell or line break in it acts.
std::string ForTerminal(const std::string& text) {
  std::string shown;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::size_t stop = end == std::string::npos ? text.size() : end;
    shown += MaskedForLog(std::string_view(text).substr(start, stop - start));
    if (end == std::string::npos) break;
    shown += '\n';
    start = end + 1;
  }
  return shown;
}

void PrintLine(const CommandLine& line, const std::string& text) {
  if (!line.quiet) std::printf("%s\n", MaskedForLog(text).c_str());
}

void PrintOutput(const std::string& text) { std::fputs(ForTerminal(text).c_str(), stdout); }

Outcome ListControllers(const CommandLine& line, ControllerSession& session) {
  const std::vector<ListedController> controllers = session.List();
  if (line.json) {
    PrintOutput(ListJson(controllers).dump(2) + "\n");
  } else if (!line.quiet) {
    PrintOutput(ListText(controllers));
  }
  if (controllers.empty())
    return Outcome::Fail(ExitCode::NoController, "no controller found: plug the controller in and try again");
  for (const ListedController& controller : controllers)
    if (controller.access == ControllerAccess::Openable) return Outcome::Success();
  // None can be opened: end with the reason of the first.
  const ListedController& first = controllers.front();
  switch (first.access) {
    case ControllerAccess::NoPermission:
      return Outcome::Fail(ExitCode::NoPermission,
                           "cannot open controller " + first.path + ": no permission: " + PermissionHint());
    case ControllerAccess::Busy:
      return Outcome::Fail(ExitCode::Busy, "controller " + first.path + " is in use by " +
                                               (first.holder.empty() ? "another program" : first.holder) +
                                               ": close that program and try again");
    default:
      return Outcome::Fail(ExitCode::Failed,
                           "cannot open controller " + first.path + ": unplug it, plug it in again and retry");
  }
}

Outcome UpdateFirmware(const CommandLine& line, ControllerSession& session, const InterruptWatcher& watcher) {
  const ControllerSnapshot before = session.Snapshot();
  if (CompareFirmware(before.reportedFirmware, before.carriedFirmware) != FirmwareState::UpdateAvailable) {
    PrintLine(line, "firmware " + VersionText(before.reportedFirmware) + " needs no update (carried " +
                        VersionText(before.carriedFirmware) + ")");
    return Outcome::Success();
  }
  if (!line.yes) {
    const Confirmation answer =
        AskToConfirm(FirmwareQuestion(before.reportedFirmware, before.carriedFirmware), watcher.Flag());
    if (answer == Confirmation::NoTerminal)
      return Outcome::Fail(ExitCode::Usage, "firmware update: no terminal to confirm on: run it with --yes");
    if (answer != Confirmation::Yes)
      return Outcome::Fail(ExitCode::Failed, "firmware update: not confirmed; nothing was changed");
  }
  ProgressDisplay display(stderr, isatty(STDERR_FILENO) == 1, line.quiet);
  const Outcome updated = session.UpdateFirmware([&](const ProgressSample& sample) { display.Show(sample); });
  display.Finish();
  if (!updated.Ok()) return updated;
  PrintLine(line, "firmware updated to " + VersionText(session.Snapshot().reportedFirmware));
  return Outcome::Success();
}

Outcome RunOnController(const CommandLine& line, ControllerSession& session, const InterruptWatcher& watcher) {
  if (line.command == Command::List) return ListControllers(line, session);
  if (Outcome connected = session.Connect(); !connected.Ok()) return connected;
  const std::vector<CatalogueGame> games = BuiltInComboGames();
  switch (line.command) {
    case Command::Info: {
      const ControllerSnapshot snapshot = session.Snapshot();
      if (line.json) {
        PrintOutput(InfoJson(snapshot, games).dump(2) + "\n");
      } else if (!line.quiet) {
        PrintOutput(InfoText(snapshot, games));
      }
      return Outcome::Success();
    }
    case Command::FirmwareStatus: {
      const ControllerSnapshot snapshot = session.Snapshot();
      if (line.json) {
        PrintOutput(FirmwareJson(snapshot).dump(2) + "\n");
      } else {
        PrintLine(line, "firmware " + FirmwareText(snapshot));
      }
      return Outcome::Success();
    }
    case Command::Backup: {
      Outcome saved = session.Backup(line.file);
      if (saved.Ok()) PrintLine(line, "saved the controller's settings to " + line.file);
      return saved;
    }
    case Command::Restore: {
      Outcome restored = session.Restore(line.file);
      if (restored.Ok()) PrintLine(line, "wrote " + line.file + " to the controller and read it back");
      return restored;
    }
    case Command::Reset: {
      if (!line.yes) {
        const Confirmation answer = AskToConfirm(ResetQuestion(), watcher.Flag());
        if (answer != Confirmation::Yes)
          return Outcome::Fail(ExitCode::Failed, "reset: not confirmed; nothing was changed");
      }
      Outcome reset = session.ResetToDefaults();
      if (reset.Ok()) PrintLine(line, "wrote the default settings to the controller and read them back");
      return reset;
    }
    case Command::FirmwareUpdate:
      return UpdateFirmware(line, session, watcher);
    case Command::List:
    case Command::Combos:
      break;
  }
  return Outcome::Success();
}

// A change that needs confirming is refused before anything is opened when there is no
// terminal to ask on.
Outcome RefuseUnconfirmed(const CommandLine& line) {
  if (line.yes || StandardInputIsTerminal()) return Outcome::Success();
  if (line.command == Command::Reset)
    return Outcome::Fail(ExitCode::Usage, "reset: no terminal to confirm on: run 'torqctl reset --yes'");
  if (line.command == Command::FirmwareUpdate)
    return Outcome::Fail(ExitCode::Usage, "firmware update: no terminal to confirm on: run it with --yes");
  return Outcome::Success();
}

Outcome ShowCombos(const CommandLine& line) {
  const std::vector<CatalogueGame> games = BuiltInComboGames();
  if (line.json) {
    PrintOutput(CombosJson(games).dump(2) + "\n");
  } else if (!line.quiet) {
    PrintOutput(CombosText(games));
  }
  return Outcome::Success();
}

Outcome RunSession(const CommandLine& line, const InterruptWatcher& watcher) {
  ControllerSession session(line.session, watcher.Flag());
  session.SetInterruptSignal(&watcher.Signal());
  Outcome outcome = session.Begin();
  if (outcome.Ok()) outcome = RunOnController(line, session, watcher);
  // The connection ends and a virtual controller's flash is kept whatever happened above.
  const Outcome finished = session.Finish();
  return outcome.Ok() ? finished : outcome;
}

int Run(int argc, char** argv) {
  // First, before any thread exists, so that every thread leaves the signals to it.
  InterruptWatcher watcher;
  const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
  if (parsed.kind == ParsedCommandLine::Kind::Exit) {
    if (!parsed.error.empty()) std::fprintf(stderr, "torqctl: %s\n", MaskedForLog(parsed.error).c_str());
    return static_cast<int>(parsed.exitCode);
  }
  const CommandLine& line = parsed.line;

  Outcome outcome = RefuseUnconfirmed(line);
  if (outcome.Ok() && line.command == Command::Restore) outcome = ControllerSession::CheckProfileReadable(line.file);
  if (outcome.Ok()) outcome = line.command == Command::Combos ? ShowCombos(line) : RunSession(line, watcher);
  std::fflush(stdout);
  if (!outcome.Ok()) std::fprintf(stderr, "torqctl: %s\n", MaskedForLog(outcome.error).c_str());
  return static_cast<int>(outcome.code);
}

}  // namespace
}  // namespace torq::torqctl

int main(int argc, char** argv) {
  // torqctl ends with one line and an exit code, never through an uncaught exception.
  try {
    return torq::torqctl::Run(argc, argv);
  } catch (const std::exception& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "torqctl: internal error: %s\n", torq::MaskedForLog(error.what()).c_str());
  } catch (...) {
    std::fflush(stdout);
    std::fprintf(stderr, "torqctl: internal error\n");
  }
  return static_cast<int>(torq::torqctl::ExitCode::Failed);
}
