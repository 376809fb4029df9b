/*
 * Holds the script's queue of pending steps, the table of command names and the parsing of script
 * text. A line is split into words, the first names a command to look up, and the command's
 * handler parses the rest. Handlers do not run frames themselves: they append frame, action and
 * wait steps, which keep the order in which they were added.
 */
#include "tools/runner/command_registry.h"

#include <cerrno>
#include <cstdlib>

#include "tools/runner/runner_context.h"

namespace torq {

void RunnerContext::RunFrames(int count) {
  for (int i = 0; i < count; ++i) steps_.push_back(Step{Step::Kind::Frame, {}, {}, 0, {}});
}

void RunnerContext::Then(std::function<void()> step) {
  steps_.push_back(Step{Step::Kind::Do, std::move(step), {}, 0, {}});
}

void RunnerContext::WaitUntil(std::function<bool()> done, int maxFrames, std::string failure) {
  steps_.push_back(Step{Step::Kind::Wait, {}, std::move(done), maxFrames, std::move(failure)});
}

void RunnerContext::Fail(std::string message) {
  // The first message wins, so a later failure that follows from it cannot hide the cause.
  if (failure_.empty()) failure_ = std::move(message);
}

void CommandRegistry::Register(const std::string& name, RunnerCommand command) { commands_[name] = std::move(command); }

const RunnerCommand* CommandRegistry::Find(const std::string& name) const {
  auto found = commands_.find(name);
  // The pointer leads into the map and stays valid when other names are added.
  return found == commands_.end() ? nullptr : &found->second;
}

std::vector<std::string> CommandRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : commands_) names.push_back(entry.first);
  return names;
}

bool SplitScriptLine(const std::string& line, std::vector<std::string>& words) {
  words.clear();
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : line) {
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else {
        word.push_back(c);
      }
      continue;
    }
    if (c == '#') break;
    if (c == '"') {
      quoted = true;
      // An opening quote counts as a word by itself, so "" yields an empty word. Quotes also join
      // with their neighbours: a"b c"d becomes the single word ab cd.
      inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (quoted) return false;
  if (inWord) words.push_back(word);
  return true;
}

bool ParseInteger(const std::string& text, long long minimum, long long maximum, long long& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  // Base 0 lets the prefix choose the base: 0x10 is 16 and 010 is 8. Errno is cleared first
  // because a successful call leaves it alone; afterwards it reveals overflow, and *end reveals
  // trailing text.
  long long parsed = std::strtoll(text.c_str(), &end, 0);
  if (errno != 0 || end == nullptr || *end != '\0') return false;
  if (parsed < minimum || parsed > maximum) return false;
  value = parsed;
  return true;
}

}  // namespace torq
