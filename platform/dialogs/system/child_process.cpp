/*
 * Looks a helper program up on PATH, starts it and collects its exit code and, if asked, its
 * standard output. RunChild spawns the child, then alternates between reading the pipe and polling
 * for its exit until it ends or the deadline passes. FindProgram supplies the full path that
 * RunChild needs as argv[0], since posix_spawn does no PATH search. Small RAII types release the
 * spawn actions and pipe ends on each return path.
 */
#include "platform/dialogs/system/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace torq {

std::optional<std::string> FindProgram(const std::string& program) {
  if (program.empty() || program.find('/') != std::string::npos) return std::nullopt;
  const char* pathVariable = std::getenv("PATH");
  std::string path = pathVariable != nullptr && *pathVariable != '\0' ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  // With "/a:/b" the entries start at 0 and 3; the last one ends at size 5, so start becomes 6 and
  // the loop stops.
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string folder = path.substr(start, end - start);
    // An empty entry would mean the current folder; never run programs from there.
    if (!folder.empty() && folder.front() == '/') {
      std::string candidate = folder;
      candidate.append("/").append(program);
      struct stat info {};
      // Folders usually pass the X_OK test too, so the regular-file test is what rules them out.
      if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    start = end + 1;
  }
  return std::nullopt;
}

namespace {
// RAII for the spawn attribute records.
struct SpawnActions {
  posix_spawn_file_actions_t actions{};
  bool ready = false;
  SpawnActions() { ready = posix_spawn_file_actions_init(&actions) == 0; }
  ~SpawnActions() {
    if (ready) posix_spawn_file_actions_destroy(&actions);
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
};

struct Fd {
  int fd = -1;
  ~Fd() { Close(); }
  // Resetting to -1 lets the destructor run after an explicit Close without closing a number that
  // may have been reused.
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};
}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv, bool captureOutput, std::chrono::milliseconds waitLimit) {
  ChildResult result;
  if (argv.empty()) {
    result.spawnError = EINVAL;
    return result;
  }
  std::vector<char*> arguments;
  arguments.reserve(argv.size() + 1);
  // The pointers borrow from argv, which outlives the spawn; the cast only satisfies the char*
  // signature.
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);

  SpawnActions actions;
  if (!actions.ready) {
    result.spawnError = ENOMEM;
    return result;
  }
  Fd readEnd, writeEnd;
  if (captureOutput) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the started program, while the dup2 copy on its
    // standard output lacks that flag and stays open.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      result.spawnError = errno;
      return result;
    }
    readEnd.fd = fds[0];
    writeEnd.fd = fds[1];
    posix_spawn_file_actions_adddup2(&actions.actions, writeEnd.fd, STDOUT_FILENO);
  }
  posix_spawn_file_actions_addopen(&actions.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  pid_t pid = 0;
  // The error comes back as the return value, not through errno.
  int error = posix_spawn(&pid, argv[0].c_str(), &actions.actions, nullptr, arguments.data(), environ);
  // While the parent holds a write end, reading the pipe could never report end of file.
  writeEnd.Close();
  if (error != 0) {
    result.spawnError = error;
    return result;
  }

  auto deadline = std::chrono::steady_clock::now() + waitLimit;
  bool outputOpen = captureOutput;
  int status = 0;
  for (;;) {
    if (outputOpen) {
      pollfd waitFor{readEnd.fd, POLLIN, 0};
      if (::poll(&waitFor, 1, 20) > 0) {
        char buffer[4096];
        ssize_t count = ::read(readEnd.fd, buffer, sizeof buffer);
        if (count > 0) {
          result.output.append(buffer, static_cast<std::size_t>(count));
          continue;
        }
        // A count of 0 means every write end is closed; from then on the loop sleeps between exit
        // checks instead of polling.
        if (count == 0 || (errno != EINTR && errno != EAGAIN)) outputOpen = false;
      }
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      // Collect what is left in the pipe after the child ended.
      while (outputOpen) {
        char buffer[4096];
        ssize_t count = ::read(readEnd.fd, buffer, sizeof buffer);
        if (count <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(count));
      }
      result.exited = true;
      // Death by a signal becomes 128 plus its number, as shells report it: signal 9 gives 137.
      result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
      return result;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
  }
  // Without this wait the child would stay a zombie once it ends. The caller gets exited false
  // with spawnError 0, which marks a child still running.
  std::thread([pid] {
    int ignored = 0;
    ::waitpid(pid, &ignored, 0);
  }).detach();
  return result;
}

}  // namespace torq
