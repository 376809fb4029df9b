/*
 * Turns the argument list into one CommandLine value and builds the texts for --version and
 * --help. Arguments are read left to right, and the first one that asks for version or help, or
 * that is refused, ends the reading, so what follows it is not looked at. A scale already read
 * stays in the result, which matters only when the action is still RunWindow.
 */
#include "programs/command_line.h"

#include "app/program_constants.h"
#include "platform/engine/window_scale.h"

namespace torq {

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  auto refuse = [&line](std::string why) {
    line.action = CommandLineAction::Refuse;
    line.error = std::move(why);
    return line;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--version") {
      line.action = CommandLineAction::PrintVersion;
      return line;
    }
    if (argument == "--help" || argument == "-h") {
      line.action = CommandLineAction::PrintHelp;
      return line;
    }
    if (argument == "--scale") {
      if (i + 1 >= arguments.size()) return refuse("--scale needs a value (1 to 4)");
      // The increment takes the value along with its option: with --scale at i = 0, arguments[1]
      // is parsed and the next turn starts at i = 2. A repeated --scale replaces the earlier one.
      line.scale = ParseWindowScale(arguments[++i]);
      if (!line.scale) return refuse("--scale takes a whole number from 1 to 4, not \"" + arguments[i] + "\"");
      continue;
    }
    return refuse("unknown argument \"" + argument + "\"");
  }
  return line;
}

std::string VersionLine() { return std::string(kExecutableName) + " " + kProgramVersion; }

std::string UsageText() {
  return std::string("usage: ") + kExecutableName +
         " [--scale N]\n"
         "Configures a Torq controller plugged in over USB.\n"
         "\n"
         "  --scale N   enlarge the window N times (1 to 4); without it the desktop's\n"
         "              scale (GDK_SCALE, or 2 on a screen of 192 dpi or more)\n"
         "  --version   print the version and end\n"
         "  --help      print this text and end\n";
}

}  // namespace torq
