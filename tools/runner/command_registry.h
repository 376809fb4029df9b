// Script commands by name. The runner registers its own; other parts of the program add
// theirs through RegisterRunnerCommand before the script starts (the controller commands
// do so in RegisterControllerCommands, tools/runner/controller_commands.h).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace torq {

class RunnerContext;

// Runs one command with the words that followed its name. Returns false with `error` set
// for a malformed line; the script then stops with a non-zero exit.
using RunnerCommand =
    std::function<bool(RunnerContext& context, const std::vector<std::string>& arguments, std::string& error)>;

class CommandRegistry {
 public:
  // A later registration of the same name replaces the earlier one.
  void Register(const std::string& name, RunnerCommand command);
  [[nodiscard]] const RunnerCommand* Find(const std::string& name) const;
  [[nodiscard]] std::vector<std::string> Names() const;

 private:
  std::map<std::string, RunnerCommand> commands_;
};

// Words of one script line: split at spaces and tabs; a word may be put in double quotes
// to hold spaces; '#' outside quotes starts a comment. False for an unterminated quote.
[[nodiscard]] bool SplitScriptLine(const std::string& line, std::vector<std::string>& words);

// Whole-number argument parsing with a clear message.
[[nodiscard]] bool ParseInteger(const std::string& text, long long minimum, long long maximum, long long& value);

}  // namespace torq
