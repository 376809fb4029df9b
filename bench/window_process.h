// Programs measured in their own processes, and the private X display they run on.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace torq::bench {

inline std::string BinaryPath(const char* variable, const char* builtIn) {
  const char* chosen = std::getenv(variable);
  return chosen != nullptr && chosen[0] != '\0' ? chosen : builtIn;
}

inline std::optional<std::string> FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// A child process, ended (SIGTERM, then SIGKILL) and reaped when the object goes.
class Child {
 public:
  // Descriptors without FD_CLOEXEC (a pipe's) stay open in the child.
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment) {
    std::vector<std::string> environment(extraEnvironment);
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  // A child started some other way, adopted by its process id.
  explicit Child(pid_t pid) : pid_(pid) {}
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 50; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  [[nodiscard]] pid_t Pid() const { return pid_; }
  // Asks the child to end as the desktop would (SIGTERM) and waits up to `limit`; the time it
  // took, or nullopt when it was still running then (the destructor then kills it).
  std::optional<std::chrono::duration<double>> Terminate(std::chrono::duration<double> limit) {
    if (pid_ <= 0) return std::nullopt;
    const auto start = std::chrono::steady_clock::now();
    ::kill(pid_, SIGTERM);
    while (std::chrono::steady_clock::now() - start < limit) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return std::chrono::steady_clock::now() - start;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
  }
  // Waits for the child to end by itself; its exit code, or -1.
  int Wait() {
    int status = 0;
    if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
};

// A private Xvfb display; its number is empty when Xvfb could not start.
class VirtualDisplay {
 public:
  // blackRoot: the screen is black where no window draws, so that a window's first picture
  // can be told from an empty screen.
  explicit VirtualDisplay(bool blackRoot = false) {
    const std::optional<std::string> xvfb = FindOnPath("Xvfb");
    int fds[2];
    if (!xvfb || ::pipe(fds) != 0) return;
    // Xvfb writes the display number it took to the descriptor named by -displayfd.
    std::vector<std::string> argv{*xvfb,       "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24",
                                  "-nolisten", "tcp"};
    if (blackRoot) argv.push_back("-br");
    server_.emplace(argv, std::vector<std::string>{});
    ::close(fds[1]);
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  [[nodiscard]] const std::string& Display() const { return display_; }

 private:
  std::optional<Child> server_;
  std::string display_;
};

// Each run starts a whole program: one run, timed by the benchmark itself.
inline benchmark::internal::Benchmark* OneTimedRun(benchmark::internal::Benchmark* registered,
                                                   benchmark::TimeUnit unit) {
  return registered->Iterations(1)->UseManualTime()->Unit(unit);
}

inline int RunRegisteredBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace torq::bench
