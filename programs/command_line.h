// The product's command line: nothing (the window), --version, --help, and --scale N for
// the window's integer enlargement. Read before anything opens a display, so that
// --version and --help work on a terminal without one.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace torq {

enum class CommandLineAction { RunWindow, PrintVersion, PrintHelp, Refuse };

struct CommandLine {
  CommandLineAction action = CommandLineAction::RunWindow;
  // The scale the player asked for (1 to 4); none: the desktop's.
  std::optional<int> scale;
  // Why the line was refused (Refuse only).
  std::string error;
};

// Reads the arguments after the program name.
[[nodiscard]] CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

// "torq-customizer 1.2".
[[nodiscard]] std::string VersionLine();
// The short usage --help prints.
[[nodiscard]] std::string UsageText();

}  // namespace torq
