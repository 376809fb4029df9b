// torqctl: the controller from the command line, over the same core as the window.
#include <cstdio>
#include <exception>
#include <string>

#include "platform/console/interrupt_watcher.h"
#include "platform/console/terminal.h"
#include "platform/engine/engine_log.h"
#include "platform/files/picked_file.h"
#include "platform/log/log_text.h"
#include "profiles/profile_file.h"
#include "profiles/profile_storage.h"
#include "tools/torqctl/combo_catalogue.h"
#include "tools/torqctl/command_line.h"
#include "tools/torqctl/commands.h"
#include "tools/torqctl/confirmation.h"
#include "tools/torqctl/controller_session.h"
#include "tools/torqctl/info_report.h"
#include "tools/torqctl/json_contract.h"
#include "tools/torqctl/one_line.h"
#include "tools/torqctl/printer.h"
#include "tools/torqctl/progress_display.h"
#include "tools/torqctl/record_fields.h"

namespace torq::torqctl {
namespace {

using nlohmann::ordered_json;

// Prints the list first, whatever the outcome, then derives the exit code from it. One controller
// that can be opened is enough for success: with one busy and one openable the result is Done,
// with both busy it is Busy.
Outcome ListControllers(const CommandContext& context, ControllerSession& session) {
  const std::vector<ListedController> controllers = session.List();
  context.out.Object(Contract("list", ListJson(controllers)));
  context.out.Text(ListText(controllers));
  if (controllers.empty())
    return Outcome::Fail(ExitCode::NoController, "no controller found: plug the controller in and try again");
  for (const ListedController& controller : controllers)
    if (controller.access == ControllerAccess::Openable) return Outcome::Success();
  // None can be opened: end with the reason of the first.
  const ListedController& first = controllers.front();
  // The list is not empty here, since that case returned above, so front() is valid.
  switch (first.access) {
    case ControllerAccess::NoPermission:
      return Outcome::Fail(ExitCode::NoPermission,
                           "cannot open controller " + first.path + ": no permission: " + PermissionHint());
    case ControllerAccess::Busy:
      // The holder's name can be empty, and the message then speaks of another program.
      return Outcome::Fail(ExitCode::Busy, "controller " + first.path + " is in use by " +
                                               (first.holder.empty() ? "another program" : first.holder) +
                                               ": close that program and try again");
    default:
      return Outcome::Fail(ExitCode::Failed,
                           "cannot open controller " + first.path + ": unplug it, plug it in again and retry");
  }
}

// Compares the reported firmware with the carried one, asks unless --yes was given, then updates
// with progress on standard error and reports the version found afterwards.
Outcome UpdateFirmware(const CommandContext& context, ControllerSession& session) {
  const CommandLine& line = context.line;
  const Printer& out = context.out;
  // Kept from before the update, because the "from" version in the report is no longer the
  // reported one once the update succeeds.
  const ControllerSnapshot before = session.Snapshot();
  // Every state other than UpdateAvailable ends here as a success, with "from" and "to" both set
  // to the present version and "updated" false.
  if (CompareFirmware(before.reportedFirmware, before.carriedFirmware) != FirmwareState::UpdateAvailable) {
    out.Line("firmware " + VersionText(before.reportedFirmware) + " needs no update (carried " +
             VersionText(before.carriedFirmware) + ")");
    out.Object(Contract("firmware update", {{"updated", false},
                                            {"from", VersionJson(before.reportedFirmware)},
                                            {"to", VersionJson(before.reportedFirmware)}}));
    return Outcome::Success();
  }
  if (!line.yes) {
    const Confirmation answer =
        AskToConfirm(FirmwareQuestion(before.reportedFirmware, before.carriedFirmware), context.watcher.Flag());
    // A missing terminal is a usage error, as --yes would have avoided it; any other answer but
    // Yes ends as Failed below.
    if (answer == Confirmation::NoTerminal)
      return Outcome::Fail(ExitCode::Usage, "firmware update: no terminal to confirm on: run it with --yes");
    if (answer != Confirmation::Yes)
      return Outcome::Fail(ExitCode::Failed, "firmware update: not confirmed; nothing was changed");
  }
  ProgressDisplay display(stderr, StandardErrorIsTerminal(), line.quiet);
  // Started after the question, so the time spent waiting for an answer is not counted. The steady
  // clock is not moved by changes to the system time.
  const auto started = std::chrono::steady_clock::now();
  Outcome updated = session.UpdateFirmware([&](const ProgressSample& sample) { display.Show(sample); });
  // Runs on failure too, before the outcome is looked at, so the display is finished before any
  // result or error line follows.
  display.Finish();
  if (!updated.Ok()) return updated;
  // The new version comes from a fresh snapshot and is not assumed to be the carried one.
  const std::uint16_t now = session.Snapshot().reportedFirmware;
  out.Line("firmware updated to " + VersionText(now));
  out.Object(Contract(
      "firmware update",
      {{"updated", true},
       {"from", VersionJson(before.reportedFirmware)},
       {"to", VersionJson(now)},
       {"durationMs",
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()}}));
  return Outcome::Success();
}

// The report of a write that replaced the whole set-up (restore, reset).
Outcome WriteWhole(const CommandContext& context, ControllerSession& session, const std::string& source,
                   const std::string& done) {
  // Must be copied before the write, as the report below compares it with the session's live
  // record afterwards.
  const ConfigurationRecord before = session.RecordAsRead();
  // This tells what is about to be written; the "kind" in the report comes from the summary that
  // Write fills in.
  context.out.Step(std::string("writing ") + (session.Setup().live.configDirty ? "the full update" : "the record"));
  WriteSummary summary;
  if (Outcome written = session.Write(context.line.name, summary); !written.Ok()) return written;
  // Starts as an explicit array, so a write that changes no field reports [] and not null.
  ordered_json fields = ordered_json::array();
  for (const FieldChange& field : ChangedFields(before, session.Setup().live.record))
    fields.push_back({{"field", field.field}, {"offset", field.offset}, {"from", field.from}, {"to", field.to}});
  context.out.Object(Contract(context.line.name, {{"source", source},
                                                  {"fields", fields},
                                                  {"write",
                                                   {{"kind", summary.fullUpdate ? "full" : "record-only"},
                                                    {"readBack", "equal"},
                                                    {"durationMs", summary.durationMs}}}}));
  context.out.Line(done + " (" + std::to_string(summary.durationMs) + " ms)");
  return Outcome::Success();
}

// Loads a set-up into the session, from the previous settings or from a profile, then asks and
// lets WriteWhole send it. Loading comes before the question, so a profile that is refused ends
// the command without asking.
Outcome Restore(const CommandContext& context, ControllerSession& session) {
  const CommandLine& line = context.line;
  std::string source = line.file == "-" ? "standard input" : line.file;
  if (line.previous) {
    if (Outcome loaded = session.LoadPrevious(); !loaded.Ok()) return loaded;
    source = "previous";
  } else {
    // The limit is one byte above the size of a profile, so a file that is too long does not
    // arrive cut to the right length.
    const std::optional<std::vector<std::uint8_t>> bytes = ReadInput(line.file, PROFILE_FILE_SIZE + 1);
    if (!bytes) {
      return Outcome::Fail(ExitCode::Failed, "restore: " + OneLine(kProfileReadError) + " (" + source +
                                                 "; nothing was written): check that the file exists and is readable");
    }
    if (Outcome loaded = session.LoadProfile(*bytes, source); !loaded.Ok()) return loaded;
  }
  if (!line.yes) {
    const std::string what = line.previous ? "the settings the controller held before the last write" : source;
    const Confirmation answer =
        AskToConfirm("Write " + what + " to the controller, replacing its settings?", context.watcher.Flag());
    // Any answer but Yes stops here, a missing terminal included.
    if (answer != Confirmation::Yes)
      return Outcome::Fail(ExitCode::Failed, "restore: not confirmed; nothing was changed");
  }
  return WriteWhole(context, session, source, "wrote " + source + " to the controller and read it back");
}

Outcome RunOnController(const CommandContext& context, ControllerSession& session) {
  const CommandLine& line = context.line;
  const Printer& out = context.out;
  // Listing comes before Connect, as it must also work with no controller or with one that cannot
  // be opened.
  if (line.command == Command::List) return ListControllers(context, session);
  out.Step("connecting");
  if (Outcome connected = session.Connect(); !connected.Ok()) return connected;
  out.Step("connected to " + session.Snapshot().path + ", record read");
  switch (line.command) {
    case Command::Info: {
      // One snapshot feeds both the JSON and the text, so the two describe the same state.
      const ControllerSnapshot snapshot = session.Snapshot();
      const std::vector<CatalogueGame> games = BuiltInComboGames();
      out.Object(Contract("info", InfoJson(snapshot, games)));
      out.Text(InfoText(snapshot, games));
      return Outcome::Success();
    }
    case Command::FirmwareStatus: {
      const ControllerSnapshot snapshot = session.Snapshot();
      out.Object(Contract("firmware status", FirmwareJson(snapshot)));
      out.Line("firmware " + FirmwareText(snapshot));
      return Outcome::Success();
    }
    case Command::Get: return RunGet(context, session);
    case Command::Set: return RunSet(context, session);
    // The session pointer makes the controller available to the comparison; RunWithoutController
    // passes null when two files are compared.
    case Command::Diff: return RunDiff(context, &session);
    case Command::Backup: {
      Outcome saved = session.Backup(line.file);
      // With "-" there is no file name to report, so neither the object nor the closing line is
      // made.
      if (saved.Ok() && line.file != "-") {
        out.Object(Contract("backup", {{"file", line.file}, {"bytes", PROFILE_FILE_SIZE}}));
        out.Line("saved the controller's settings to " + line.file);
      }
      return saved;
    }
    case Command::Restore: return Restore(context, session);
    case Command::Reset: {
      if (!line.yes) {
        const Confirmation answer = AskToConfirm(ResetQuestion(), context.watcher.Flag());
        if (answer != Confirmation::Yes)
          return Outcome::Fail(ExitCode::Failed, "reset: not confirmed; nothing was changed");
      }
      // Done only after the confirmation; the defaults are then sent by WriteWhole, the same path
      // that restore takes.
      session.LoadDefaults();
      return WriteWhole(context, session, "defaults",
                        "wrote the default settings to the controller and read them back");
    }
    case Command::FirmwareUpdate: return UpdateFirmware(context, session);
    // A new command that works on the controller needs its own case above: NeedsController sends
    // unlisted commands here, and this branch reports success without doing any work.
    default: return Outcome::Success();
  }
}

// A change that needs confirming is refused before anything is opened when there is no
// terminal to ask on.
Outcome RefuseUnconfirmed(const CommandLine& line) {
  // Commands outside the switch need no confirmation and pass. A new command that asks before a
  // change belongs in the switch as well.
  if (line.yes || StandardInputIsTerminal()) return Outcome::Success();
  switch (line.command) {
    case Command::Reset:
      return Outcome::Fail(ExitCode::Usage, "reset: no terminal to confirm on: run 'torqctl reset --yes'");
    case Command::Restore:
      return Outcome::Fail(ExitCode::Usage, "restore: no terminal to confirm on: run it with --yes");
    case Command::FirmwareUpdate:
      return Outcome::Fail(ExitCode::Usage, "firmware update: no terminal to confirm on: run it with --yes");
    default: return Outcome::Success();
  }
}

// Decides between RunSession and RunWithoutController, so its false cases must match the commands
// handled in the latter. Diff is in both groups: with a second operand in line.other it needs no
// controller, without one it does.
bool NeedsController(const CommandLine& line) {
  switch (line.command) {
    case Command::Features:
    case Command::Combos:
    case Command::ProfileShow:
    case Command::ProfileExport:
    case Command::ProfileImport: return false;
    case Command::Diff: return line.other.empty();
    default: return true;
  }
}

Outcome RunWithoutController(const CommandContext& context) {
  switch (context.line.command) {
    case Command::Features: return RunFeatures(context);
    case Command::Combos: {
      const std::vector<CatalogueGame> games = BuiltInComboGames();
      context.out.Object(Contract("combos", CombosJson(games)));
      context.out.Text(CombosText(games));
      return Outcome::Success();
    }
    case Command::ProfileShow: return RunProfileShow(context);
    case Command::ProfileExport: return RunProfileExport(context);
    case Command::ProfileImport: return RunProfileImport(context);
    case Command::Diff: return RunDiff(context, nullptr);
    // Not reached as long as this switch covers each command for which NeedsController returns
    // false.
    default: return Outcome::Success();
  }
}

// Frames a controller command with Begin and Finish. The command itself runs only if Begin
// succeeded, while Finish is called after a failed Begin too.
Outcome RunSession(const CommandContext& context) {
  ControllerSession session(context.line.session, context.watcher.Flag());
  // The session gets pointers and references into the watcher, which Run creates first and which
  // therefore outlives the session.
  session.SetInterruptSignal(&context.watcher.Signal());
  Outcome outcome = session.Begin();
  if (outcome.Ok()) outcome = RunOnController(context, session);
  // The connection ends and a virtual controller's flash is kept whatever happened above.
  const Outcome finished = session.Finish();
  // The earlier failure wins; an error from Finish is reported only when all before it went well.
  return outcome.Ok() ? finished : outcome;
}

// An outcome without error text prints nothing here, though its code still becomes the exit code.
// With --json the failure goes out twice, as an object on standard output and as a line on
// standard error.
void ReportFailure(const std::string& command, bool json, const Outcome& outcome) {
  if (outcome.Ok() || outcome.error.empty()) return;
  if (json) std::fputs((ErrorJson(command, outcome).dump(2) + "\n").c_str(), stdout);
  std::fprintf(stderr, "torqctl: %s\n", MaskedForLog(outcome.error).c_str());
}

int Run(int argc, char** argv) {
  // First, before any thread exists, so that every thread leaves the signals to it.
  InterruptWatcher watcher;
  // Parsing can end the run by itself. Such an exit with an empty error text stays silent in
  // ReportFailure and only passes on its code.
  ParsedCommandLine parsed = ParseCommandLine(argc, argv);
  if (parsed.kind == ParsedCommandLine::Kind::Exit) {
    ReportFailure("", parsed.json, Outcome::Fail(parsed.exitCode, parsed.error));
    return static_cast<int>(parsed.exitCode);
  }
  CommandLine& line = parsed.line;
  // The state folder and the link trace are set on the parsed line here because RunSession builds
  // the session from line.session.
  line.session.stateFolder = UserStateDirectory();
  if (line.verbosity >= 2)
    line.session.linkTrace = [](const std::string& report) {
      // Trace lines go to standard error, so they do not mix with the JSON on standard output.
      std::fprintf(stderr, "torqctl: link %s\n", report.c_str());
    };
  const Printer out(line.json, line.quiet, line.verbosity);
  const CommandContext context{line, out, watcher};

  // From here each step runs only if the one before succeeded. The early check of a restore file
  // leaves out "-", since reading standard input here would use up the bytes that Restore reads
  // later.
  Outcome outcome = RefuseUnconfirmed(line);
  // A profile that cannot be read fails before anything is opened or made for the controller.
  if (outcome.Ok() && line.command == Command::Restore && !line.previous && line.file != "-" &&
      !ReadPickedFile(line.file, PROFILE_FILE_SIZE + 1)) {
    outcome = Outcome::Fail(ExitCode::Failed, "restore: " + OneLine(kProfileReadError) + " (" + line.file +
                                                  "; nothing was written): check that the file exists and is readable");
  }
  if (outcome.Ok()) outcome = NeedsController(line) ? RunSession(context) : RunWithoutController(context);
  // Standard output is buffered, so it is flushed before the failure line; otherwise that line
  // could appear ahead of the results on a shared terminal.
  std::fflush(stdout);
  ReportFailure(line.name, line.json, outcome);
  return static_cast<int>(outcome.code);
}

}  // namespace
}  // namespace torq::torqctl

// Turns an escaped exception into a line on standard error and the Failed code. Run's watcher is
// destroyed as the exception unwinds, so the signal mask is already restored when the handlers
// print.
int main(int argc, char** argv) {
  // torqctl ends with one line and an exit code, never through an uncaught exception.
  try {
    return torq::torqctl::Run(argc, argv);
  } catch (const std::exception& error) {
    // Pushes out results printed before the exception, so that they come ahead of the error line.
    std::fflush(stdout);
    std::fprintf(stderr, "torqctl: internal error: %s\n", torq::MaskedForLog(error.what()).c_str());
  } catch (...) {
    std::fflush(stdout);
    std::fprintf(stderr, "torqctl: internal error\n");
  }
  // Reached only from the handlers, because the try block returns on its own.
  return static_cast<int>(torq::torqctl::ExitCode::Failed);
}
