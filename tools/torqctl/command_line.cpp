#include "tools/torqctl/command_line.h"

#include <CLI/CLI.hpp>

namespace torq::torqctl {
namespace {

constexpr const char* kFooter =
    "Exit codes: 0 done, 1 failed, 2 usage, 3 no controller, 4 no permission, 5 busy.\n"
    "See torqctl(1) for more.";

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, char** argv) {
  ParsedCommandLine parsed;
  CommandLine& line = parsed.line;

  CLI::App app("Back up, restore and check a Torq controller from the command line.", "torqctl");
  app.set_version_flag("--version", std::string("torqctl ") + TORQCTL_VERSION);
  app.footer(kFooter);
  app.require_subcommand(1);
  // Options given after the subcommand reach the main command too.
  app.fallthrough();
  app.add_option("--device", line.session.devicePath, "The controller's device path (from 'torqctl list')");
  app.add_option("--virtual", line.session.virtualDir,
                 "Use the virtual controller kept in folder DIR instead of the USB bus")
      ->type_name("DIR");
  app.add_flag("--quiet,-q", line.quiet, "Print nothing but errors");

  CLI::App* list = app.add_subcommand("list", "Every controller on the bus and whether it can be opened");
  list->add_flag("--json", line.json, "Print JSON");
  list->callback([&] { line.command = Command::List; });

  CLI::App* info = app.add_subcommand("info", "Firmware, record and the four slots with their settings");
  info->add_flag("--json", line.json, "Print JSON");
  info->callback([&] { line.command = Command::Info; });

  CLI::App* backup = app.add_subcommand("backup", "Save the controller's settings as a .profile file");
  backup->add_option("FILE", line.file, "The profile to write")->required();
  backup->callback([&] { line.command = Command::Backup; });

  CLI::App* restore = app.add_subcommand("restore", "Write a .profile file's settings to the controller");
  // Whether FILE can be read is the command's to say (exit 1 with the window's read error),
  // not the command line's.
  restore->add_option("FILE", line.file, "The profile to read")->required();
  restore->callback([&] { line.command = Command::Restore; });

  CLI::App* reset = app.add_subcommand("reset", "Write the default settings to the controller");
  reset->add_flag("--yes,-y", line.yes, "Do not ask");
  reset->callback([&] { line.command = Command::Reset; });

  CLI::App* firmware = app.add_subcommand("firmware", "Check or update the controller's firmware");
  firmware->require_subcommand(1);
  CLI::App* status = firmware->add_subcommand("status", "Compare the controller's firmware with the carried one");
  status->add_flag("--json", line.json, "Print JSON");
  status->callback([&] { line.command = Command::FirmwareStatus; });
  CLI::App* update = firmware->add_subcommand("update", "Install the carried firmware when the controller's is older");
  update->add_flag("--yes,-y", line.yes, "Do not ask");
  update->callback([&] { line.command = Command::FirmwareUpdate; });

  CLI::App* combos = app.add_subcommand("combos", "The built-in combo database's games and sequences");
  combos->add_flag("--json", line.json, "Print JSON");
  combos->callback([&] { line.command = Command::Combos; });

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    parsed.kind = ParsedCommandLine::Kind::Exit;
    (void)app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    parsed.kind = ParsedCommandLine::Kind::Exit;
    (void)app.exit(help);
  } catch (const CLI::CallForVersion& version) {
    parsed.kind = ParsedCommandLine::Kind::Exit;
    (void)app.exit(version);
  } catch (const CLI::ParseError& error) {
    parsed.kind = ParsedCommandLine::Kind::Exit;
    parsed.exitCode = ExitCode::Usage;
    parsed.error = std::string(error.what()) + ": run 'torqctl --help' for the commands";
  }
  return parsed;
}

}  // namespace torq::torqctl
