/*
 * Declares torqctl's options and commands with CLI11 and turns argv into a ParsedCommandLine. Each
 * option is bound to a field of one CommandLine, and a callback on each runnable command records
 * which one was chosen, so parsing itself fills the struct. Help, version and usage errors leave
 * the parser as exceptions, which end here as an exit code and, for usage errors, one line of
 * text.
 */
#include "tools/torqctl/command_line.h"

#include <CLI/CLI.hpp>
#include <cstring>

namespace torq::torqctl {
namespace {

constexpr const char* kFooter =
    "Exit codes: 0 done, 1 failed (diff: the two differ), 2 usage, 3 no controller, 4 no permission, 5 busy.\n"
    "See torqctl(1) for more.";

// Searched as well as printed: ParseCommandLine looks for ", word," in this text, so the
// separators matter and a new top-level command has to be added here too.
constexpr const char* kCommandNames =
    "list, info, features, get, set, backup, restore, reset, firmware, combos, profile, diff";

// Looks at argv itself, without the parser, so the answer is there even when parsing stops at an
// error.
bool Given(int argc, char** argv, const char* option) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], option) == 0) return true;
  return false;
}

// The first word that is neither an option nor an option's value: what the user meant as
// the command.
std::string FirstWord(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    // The value is skipped with its option: in "--device X info" the word is "info", not X.
    if (word == "--device" || word == "--virtual") {
      ++i;
      continue;
    }
    if (!word.empty() && word[0] != '-') return word;
  }
  return "";
}

}  // namespace

std::string CommandNames() { return kCommandNames; }

ParsedCommandLine ParseCommandLine(int argc, char** argv) {
  ParsedCommandLine parsed;
  // The options declared below keep references into parsed.line, so it has to exist before them
  // and stay in place until parse returns.
  CommandLine& line = parsed.line;
  // Read ahead of parsing, since an error may stop the parser before it reaches --json, and that
  // error has to go out as JSON too.
  parsed.json = Given(argc, argv, "--json");

  CLI::App app("Back up, restore, check and change a Torq controller from the command line.", "torqctl");
  app.set_version_flag("--version", std::string("torqctl ") + TORQCTL_VERSION);
  app.footer(kFooter);
  app.require_subcommand(1);
  // Options given after the command reach the main command too: --json, -v and -q may
  // stand before or after it.
  app.fallthrough();
  app.add_option("--device", line.session.devicePath, "The controller's device path (from 'torqctl list')");
  app.add_option("--virtual", line.session.virtualDir,
                 "Use the virtual controller kept in folder DIR instead of the USB bus")
      ->type_name("DIR");
  app.add_flag("--quiet,-q", line.quiet, "Print nothing but errors");
  app.add_flag("--json", line.json, "Print JSON (versioned; see torqctl(1)), errors included");
  // Bound to an int instead of a bool, so it counts: -vv gives 2.
  app.add_flag("--verbose,-v", line.verbosity, "Say each step on standard error; twice: also the link's reports");

  // Adds a runnable command whose callback stores its enum value and its name. A nested command
  // passes fullName, so that "status" under "firmware" is reported as "firmware status". The
  // callback keeps the bare pointers, so both names must outlive the parse, as string literals do.
  auto command = [&](CLI::App* parent, const char* name, const char* description, Command which,
                     const char* fullName = nullptr) {
    CLI::App* sub = parent->add_subcommand(name, description);
    sub->callback([&line, which, name, fullName] {
      line.command = which;
      line.name = fullName != nullptr ? fullName : name;
    });
    return sub;
  };
  // The range check makes slot 0 or 5 a usage error during parsing. The option is returned so that
  // the caller can make it required, as set does and get does not.
  auto slotOption = [&](CLI::App* sub) {
    return sub->add_option("SLOT", line.slot, "The slot, 1 to 4")->check(CLI::Range(1, 4));
  };

  command(&app, "list", "Every controller on the bus and whether it can be opened", Command::List);
  command(&app, "info", "Firmware, record and the four slots with their settings", Command::Info);
  command(&app, "features", "The ten features with their ids and setting keys", Command::Features);

  CLI::App* get = command(&app, "get", "A slot's settings as keys (all slots without SLOT)", Command::Get);
  // Positional options are filled in the order they are declared, so SLOT has to stay ahead of
  // KEY.
  slotOption(get);
  get->add_option("KEY", line.key, "Only this key");

  CLI::App* set = command(&app, "set", "Change settings of one slot in one write", Command::Set);
  slotOption(set)->required();
  set->add_option("KEY=VALUE", line.assignments, "The settings to change ('torqctl features' lists the keys)")
      ->required();
  set->add_flag("--dry-run,-n", line.dryRun, "Print what would change and write nothing");
  set->add_flag("--yes,-y", line.yes, "Do not ask");

  CLI::App* backup = command(&app, "backup", "Save the controller's settings as a .profile file", Command::Backup);
  backup->add_option("FILE", line.file, "The profile to write ('-': standard output)")->required();

  CLI::App* restore = command(&app, "restore", "Write a .profile file's settings to the controller", Command::Restore);
  CLI::Option* restoreFile = restore->add_option("FILE", line.file, "The profile to read ('-': standard input)");
  CLI::Option* previous = restore->add_flag("--previous", line.previous,
                                            "Write back what the controller held before the last write by torqctl");
  // Forbids FILE together with --previous. Giving neither is not covered by this and is checked
  // after the parse.
  restoreFile->excludes(previous);
  restore->add_flag("--yes,-y", line.yes, "Do not ask");

  CLI::App* reset = command(&app, "reset", "Write the default settings to the controller", Command::Reset);
  reset->add_flag("--yes,-y", line.yes, "Do not ask");

  // Added without the command helper because it is only a group: the command is set by the
  // callback of the "status" or "update" below it.
  CLI::App* firmware = app.add_subcommand("firmware", "Check or update the controller's firmware");
  firmware->require_subcommand(1);
  command(firmware, "status", "Compare the controller's firmware with the carried one", Command::FirmwareStatus,
          "firmware status");
  CLI::App* update = command(firmware, "update", "Install the carried firmware when the controller's is older",
                             Command::FirmwareUpdate, "firmware update");
  update->add_flag("--yes,-y", line.yes, "Do not ask");

  command(&app, "combos", "The built-in combo database's games and sequences", Command::Combos);

  CLI::App* profile = app.add_subcommand("profile", "Show, export and import .profile files without a controller");
  profile->require_subcommand(1);
  CLI::App* show = command(profile, "show", "A .profile file's slots and settings, as info shows the controller",
                           Command::ProfileShow, "profile show");
  show->add_option("FILE", line.file, "The profile ('-': standard input)")->required();
  CLI::App* exporting =
      command(profile, "export", "A .profile file as text in the get keys", Command::ProfileExport, "profile export");
  exporting->add_option("FILE", line.file, "The profile ('-': standard input)")->required();
  // The map turns the word into the enum value while parsing; without the option line.format keeps
  // Toml.
  exporting->add_option("--format", line.format, "toml (the default) or json")
      ->transform(CLI::CheckedTransformer(
          std::map<std::string, TextFormat>{{"toml", TextFormat::Toml}, {"json", TextFormat::Json}}));
  exporting->add_option("-o,--output", line.output, "Write the text here instead of standard output");
  CLI::App* importing =
      command(profile, "import", "A text profile back into a .profile file", Command::ProfileImport, "profile import");
  importing->add_option("TEXT", line.file, "The text profile, TOML or JSON ('-': standard input)")->required();
  importing->add_option("-o,--output", line.output, "The .profile file to write ('-': standard output)")->required();

  CLI::App* diff =
      command(&app, "diff", "The keys in which two profiles, or a profile and the controller, differ", Command::Diff);
  diff->add_option("A", line.file, "A .profile or text profile")->required();
  diff->add_option("B", line.other, "The other one (without it: the controller)");

  // The help and version exceptions are ParseErrors themselves, so their handlers must stand
  // before the ParseError one; otherwise --help would end as a usage error.
  try {
    app.parse(argc, argv);
    // Thrown inside the try so that it takes the same way as the parser's own errors and ends with
    // the hint to run 'torqctl restore --help'.
    if (line.command == Command::Restore && line.file.empty() && !line.previous)
      throw CLI::ValidationError("restore", "give the FILE to write, or --previous");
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
    const std::string word = FirstWord(argc, argv);
    // The list and the word are both wrapped in separators so that only whole names match: "set"
    // is found as ", set,", while "re" is not found although "restore" begins with it.
    const bool known =
        !word.empty() && (", " + std::string(kCommandNames) + ",").find(", " + word + ",") != std::string::npos;
    if (app.get_subcommands().empty() && word.empty()) {
      parsed.error = std::string("no command given; the commands are: ") + kCommandNames;
    } else if (app.get_subcommands().empty() && !known) {
      parsed.error = "unknown command '" + word + "'; the commands are: " + kCommandNames;
    } else if (CLI::App* chosen = app.get_subcommands().front();
               chosen->get_subcommands().empty() && !chosen->get_subcommands({}).empty()) {
      // A group was given without its command: get_subcommands() holds what was parsed,
      // get_subcommands({}) all that are declared. For "torqctl firmware" the text is "'firmware'
      // needs one of: status, update".
      std::string names;
      for (const CLI::App* sub : chosen->get_subcommands({})) names += (names.empty() ? "" : ", ") + sub->get_name();
      parsed.error = "'" + chosen->get_name() + "' needs one of: " + names;
    } else {
      const std::string help = app.get_subcommands().empty() ? "" : app.get_subcommands().front()->get_name() + " ";
      parsed.error = std::string(error.what()) + ": run 'torqctl " + help + "--help'";
    }
  }
  return parsed;
}

}  // namespace torq::torqctl
