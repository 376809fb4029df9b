/*
 * Runs the demo program as a child process on a script and answers questions about the transcript
 * it leaves. Run writes the script, builds the argument list, hands it to RunProgram and keeps the
 * transcript's text in transcript_. The queries parse that text again on each call, so they
 * describe the latest Run and find nothing before the first. The positions they return index the
 * list TranscriptEvents gives, so they can be compared with each other.
 */
#include "tests/support/scenario_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include "tools/runner/transcript.h"

// POSIX leaves this declaration to the program. Passing it on gives the child the test's own
// environment, with any variable the test has set.
extern char** environ;

namespace torq::testing {
namespace {

namespace fs = std::filesystem;

// Generous: a scenario under the sanitizers takes seconds, a hung one is ended well before
// CTest gives up on the whole test.
constexpr std::chrono::seconds kRunLimit{120};

// Owns the spawn file actions for the length of one start.
class SpawnActions {
 public:
  SpawnActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
  ~SpawnActions() {
    // Destroying actions that were never initialised is undefined, hence the flag.
    if (ok_) posix_spawn_file_actions_destroy(&actions_);
  }
  // A copy would destroy the same actions a second time.
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;

  [[nodiscard]] bool Prepare(const fs::path& outputPath) {
    if (!ok_ || posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0) return false;
    if (outputPath.empty()) return true;
    outputPath_ = outputPath.string();
    // The child carries out the actions in the order they were added: standard output must already
    // be the file when standard error is made a duplicate of it. Sharing one open file also keeps
    // the two from overwriting each other.
    return posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, outputPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                            0644) == 0 &&
           posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO) == 0;
  }
  [[nodiscard]] const posix_spawn_file_actions_t* Get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
  std::string outputPath_;  // the actions keep a pointer to it until the start
};

// A file or folder name made of the test's name, with nothing a path could stumble over.
std::string SafeName(const std::string& name) {
  std::string safe;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    // "Suite/Case.0" becomes "Suite_Case_0". Different names may end up the same; the random
    // suffix of the folder keeps them apart.
    safe += plain ? c : '_';
  }
  return safe;
}

}  // namespace

int RunProgram(const std::vector<std::string>& argv, const fs::path& outputPath, std::chrono::seconds limit) {
  if (argv.empty()) return -1;
  // posix_spawn wants pointers to writable strings, so they point into this copy, which must not
  // change until the start.
  std::vector<std::string> arguments = argv;
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  SpawnActions actions;
  if (!actions.Prepare(outputPath)) return -1;
  pid_t child = 0;
  // The path is used as given, with no search of PATH. The result is the error number itself;
  // errno is not the place to look.
  if (posix_spawn(&child, pointers[0], actions.Get(), nullptr, pointers.data(), environ) != 0) return -1;

  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    // WNOHANG returns 0 while the child still runs, which lets the loop watch the deadline. The
    // child is asked before the clock, so one that ended just in time keeps its exit status.
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    if (ended < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child, SIGKILL);
      // The killed child still has to be waited for, or it would stay behind as a zombie; a signal
      // that interrupts the wait only repeats it.
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string JsonField(std::string_view key, std::string_view value) {
  return JsonString(key) + ":" + JsonString(value);
}

std::vector<std::string> NoSettingsServer() { return {"--settings-url", "http://127.0.0.1:9/none.xml"}; }

ScenarioTest::ScenarioTest(std::vector<std::string> standingArguments)
    : standingArguments_(std::move(standingArguments)) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = info != nullptr ? std::string(info->test_suite_name()) + "-" + info->name() : "scenario";
  std::string pattern = (fs::temp_directory_path() / ("torq-" + SafeName(name) + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards. On
  // failure directory_ stays empty, which tells the destructor that there is nothing to remove.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a folder like " << pattern;
    return;
  }
  directory_ = pattern;
}

ScenarioTest::~ScenarioTest() {
  std::error_code ignored;
  // The error_code overload reports a failure without throwing; an exception leaving a destructor
  // would end the whole test program.
  if (!directory_.empty()) fs::remove_all(directory_, ignored);
}

std::string ScenarioTest::Path(std::string_view name) const { return (directory_ / name).string(); }

std::string ScenarioTest::Output() const {
  const std::vector<std::uint8_t> bytes = ReadBytes(Path("output.txt"));
  return {bytes.begin(), bytes.end()};
}

int ScenarioTest::Run(const std::string& script, const std::vector<std::string>& extraArguments) {
  const std::string scriptPath = Path("script.txt");
  const std::string transcriptPath = Path("transcript.jsonl");
  {
    // The block closes the script file before the child opens it.
    std::ofstream out(scriptPath, std::ios::binary);
    out << script;
    if (!out.flush()) ADD_FAILURE() << "cannot write " << scriptPath;
  }
  // A transcript left by an earlier run must not stand in for this one's.
  std::error_code ignored;
  fs::remove(transcriptPath, ignored);

  std::vector<std::string> argv = {TORQ_DEMO_BINARY, "--headless",   "--script",
                                   scriptPath,       "--transcript", transcriptPath};
  argv.insert(argv.end(), standingArguments_.begin(), standingArguments_.end());
  // Extra arguments come last because the runner lets the last of a repeated option count, so they
  // override the standing ones.
  argv.insert(argv.end(), extraArguments.begin(), extraArguments.end());
  // A test never reaches the built-in address of the maker's server: without an address of
  // its own, a run gets a closed local port.
  if (std::find(argv.begin(), argv.end(), "--settings-url") == argv.end()) {
    const std::vector<std::string> none = NoSettingsServer();
    argv.insert(argv.end(), none.begin(), none.end());
  }
  const int code = RunProgram(argv, captureOutput_ ? fs::path(Path("output.txt")) : fs::path(), kRunLimit);

  const std::vector<std::uint8_t> bytes = ReadBytes(transcriptPath);
  // A run that wrote no transcript leaves this empty, not holding the text of the run before.
  transcript_.assign(bytes.begin(), bytes.end());
  return code;
}

std::vector<nlohmann::json> ScenarioTest::TranscriptEvents() const {
  std::vector<nlohmann::json> events;
  std::istringstream in(transcript_);
  for (std::string line; std::getline(in, line);) {
    // With exceptions off, a line that does not parse gives a discarded value, which is no object
    // and so fails the check below. The failure does not end the test, and the remaining lines are
    // still read.
    nlohmann::json event = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!event.is_object() || !event.contains("event")) {
      ADD_FAILURE() << "not a transcript event: " << line;
      continue;
    }
    events.push_back(std::move(event));
  }
  return events;
}

namespace {

// The position of the first event that fits, npos when none does.
template <typename Fits>
std::size_t FirstAt(const std::vector<nlohmann::json>& events, Fits fits) {
  for (std::size_t i = 0; i < events.size(); ++i)
    if (fits(events[i])) return i;
  // npos is the largest size_t, so a missing event compares as later than any real one: LogAt(a) <
  // LogAt(b) also holds when just b is missing.
  return std::string::npos;
}

// value() throws on anything but an object, which TranscriptEvents has already ruled out.
bool IsEvent(const nlohmann::json& event, std::string_view kind) { return event.value("event", "") == kind; }

}  // namespace

std::vector<nlohmann::json> ScenarioTest::Events(std::string_view event) const {
  std::vector<nlohmann::json> found;
  for (nlohmann::json& each : TranscriptEvents()) {
    if (IsEvent(each, event)) found.push_back(std::move(each));
  }
  return found;
}

bool ScenarioTest::HasEvent(std::string_view event) const { return !Events(event).empty(); }

std::size_t ScenarioTest::LogAt(std::string_view text) const {
  return FirstAt(TranscriptEvents(),
                 [&](const nlohmann::json& event) { return IsEvent(event, "log") && event.value("text", "") == text; });
}

std::size_t ScenarioTest::TextAt(std::string_view text) const {
  return FirstAt(TranscriptEvents(), [&](const nlohmann::json& event) {
    // The type is checked first because events of any kind come by here, and value("text", "")
    // would throw on a text that is not a string.
    const auto field = event.find("text");
    return field != event.end() && field->is_string() && *field == text;
  });
}

std::size_t ScenarioTest::StateChangeAt(int from, int to) const {
  return FirstAt(TranscriptEvents(), [&](const nlohmann::json& event) {
    // A missing field reads as -1, so it matches no state number from 0 up.
    return IsEvent(event, "state") && event.value("from", -1) == from && event.value("to", -1) == to;
  });
}

bool ScenarioTest::HasMessage(std::string_view text) const {
  return FirstAt(TranscriptEvents(), [&](const nlohmann::json& event) {
           return IsEvent(event, "message") && event.value("text", "") == text;
         }) != std::string::npos;
}

bool ScenarioTest::ReachedState(int state) const {
  return FirstAt(TranscriptEvents(), [&](const nlohmann::json& event) {
           // Only "to" counts: a state that appears just as a "from" was left, not entered.
           return IsEvent(event, "state") && event.value("to", -1) == state;
         }) != std::string::npos;
}

}  // namespace torq::testing
