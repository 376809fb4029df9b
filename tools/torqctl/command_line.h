// torqctl's command line: one subcommand and the options that go with it.
#pragma once

#include <string>

#include "tools/torqctl/controller_session.h"

namespace torq::torqctl {

enum class Command { List, Info, Backup, Restore, Reset, FirmwareStatus, FirmwareUpdate, Combos };

struct CommandLine {
  Command command = Command::List;
  std::string file;  // backup and restore
  bool yes = false;
  bool json = false;
  bool quiet = false;
  SessionOptions session;
};

struct ParsedCommandLine {
  enum class Kind { Run, Exit } kind = Kind::Run;
  CommandLine line;
  // Exit: the code to end with (0 after --help or --version, 2 for a usage error); what
  // --help and --version print has been printed already, error is the usage error's line.
  ExitCode exitCode = ExitCode::Done;
  std::string error;
};

[[nodiscard]] ParsedCommandLine ParseCommandLine(int argc, char** argv);

}  // namespace torq::torqctl
