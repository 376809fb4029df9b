// torqctl's command line: one command and the options that go with it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/torqctl/controller_session.h"

namespace torq::torqctl {

enum class Command {
  List,
  Info,
  Features,
  Get,
  Set,
  Backup,
  Restore,
  Reset,
  FirmwareStatus,
  FirmwareUpdate,
  Combos,
  ProfileShow,
  ProfileExport,
  ProfileImport,
  Diff,
};

enum class TextFormat { Toml, Json };

struct CommandLine {
  Command command = Command::List;
  std::string name;    // the command as typed ("firmware update"), for messages and JSON
  std::string file;    // backup, restore, profile show/export/import; "-" is standard input or output
  std::string other;   // diff: the second side (empty: the controller)
  std::string output;  // profile export and import: -o
  TextFormat format = TextFormat::Toml;
  std::optional<int> slot;               // get and set: 1..4
  std::string key;                       // get: one key
  std::vector<std::string> assignments;  // set: KEY=VALUE
  bool dryRun = false;
  bool previous = false;  // restore --previous
  bool yes = false;
  bool json = false;
  bool quiet = false;
  int verbosity = 0;  // -v steps, -vv also the link's reports
  SessionOptions session;
};

struct ParsedCommandLine {
  enum class Kind { Run, Exit } kind = Kind::Run;
  CommandLine line;
  // Exit: the code to end with (0 after --help or --version, 2 for a usage error); what
  // --help and --version print has been printed already, error is the usage error's line.
  ExitCode exitCode = ExitCode::Done;
  std::string error;
  bool json = false;  // --json was given: the usage error goes out as JSON too
};

[[nodiscard]] ParsedCommandLine ParseCommandLine(int argc, char** argv);

// The commands, as the unknown-command message lists them.
[[nodiscard]] std::string CommandNames();

}  // namespace torq::torqctl
