/*
 * Reads text commands from a pipe on a background thread and turns them into plugging of the
 * virtual controller and queued dialog answers. ReadLines gathers bytes into lines,
 * ParseDemoControlLine checks each one and Apply carries it out. The constructor starts the thread
 * only once the pipe is open, and the destructor stops it before closing the pipe.
 */
#include "programs/demo_control.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

namespace torq {

std::optional<DemoControlCommand> ParseDemoControlLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  const std::size_t space = line.find(' ');
  // Without a space, substr takes the whole line as the word. Only the first space splits, so
  // "choose-file /tmp/a b" keeps the path "/tmp/a b", while "answer  yes" with two spaces is
  // refused.
  const std::string_view word = line.substr(0, space);
  const std::string_view rest = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
  DemoControlCommand command;
  if (word == "plug" && rest.empty()) {
    command.kind = DemoControlCommand::Kind::Plug;
  } else if (word == "unplug" && rest.empty()) {
    command.kind = DemoControlCommand::Kind::Unplug;
  } else if (word == "choose-file" && !rest.empty()) {
    command.kind = DemoControlCommand::Kind::ChooseFile;
    command.path = std::string(rest);
  } else if (word == "choose-cancel" && rest.empty()) {
    command.kind = DemoControlCommand::Kind::ChooseCancel;
  } else if (word == "answer" && (rest == "yes" || rest == "no" || rest == "ok")) {
    command.kind = DemoControlCommand::Kind::Answer;
    command.answer = rest == "yes" ? MessageAnswer::Yes : rest == "no" ? MessageAnswer::No : MessageAnswer::Ok;
  } else {
    return std::nullopt;
  }
  return command;
}

DemoControl::DemoControl(const std::string& pipePath, std::shared_ptr<VirtualController> controller)
    : controller_(std::move(controller)) {
  // Opened for writing too, so that the pipe never reports an end when the benchmark
  // closes its side between commands.
  pipe_ = ::open(pipePath.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  // No thread is started, which is what makes Running() false.
  if (pipe_ < 0) return;
  reader_ = std::thread([this] { ReadLines(); });
}

// The join must come before the close, or the thread could poll a descriptor that is closed or
// already reused. An idle reader notices stop_ within about 100 ms.
DemoControl::~DemoControl() {
  stop_ = true;
  if (reader_.joinable()) reader_.join();
  if (pipe_ >= 0) ::close(pipe_);
}

void DemoControl::Apply(const DemoControlCommand& command) {
  switch (command.kind) {
    case DemoControlCommand::Kind::Plug: (void)controller_->Plug(); break;
    case DemoControlCommand::Kind::Unplug: (void)controller_->Unplug(); break;
    case DemoControlCommand::Kind::ChooseFile: dialogs_.QueueFile(command.path); break;
    // An empty optional stands for a cancelled chooser.
    case DemoControlCommand::Kind::ChooseCancel: dialogs_.QueueFile(std::nullopt); break;
    case DemoControlCommand::Kind::Answer: dialogs_.QueueAnswer(command.answer); break;
  }
}

void DemoControl::ReadLines() {
  // Holds an unfinished line between reads: "plu" followed by "g\nunplug\n" gives plug, then
  // unplug.
  std::string pending;
  char buffer[512];
  while (!stop_) {
    // A short poll: the thread must notice the end of the program without a last line.
    pollfd ready{pipe_, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    const ssize_t got = ::read(pipe_, buffer, sizeof buffer);
    if (got <= 0) continue;
    pending.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      const std::string line = pending.substr(0, end);
      if (const std::optional<DemoControlCommand> command = ParseDemoControlLine(line)) {
        Apply(*command);
      } else {
        // The benchmark that writes here must learn of a line the demo did not act on.
        std::fprintf(stderr, "torq-demo: --control: not a command: %s\n", line.c_str());
      }
      pending.erase(0, end + 1);
    }
  }
}

}  // namespace torq
