// torq-demo --control PIPE: the demo driven from outside, for the window benchmarks. The
// virtual controller starts unplugged and the window's message boxes and file choosers are
// answered from the pipe instead of the desktop's, so that a benchmark can plug the
// controller in and load or save files at moments of its choosing without a person at the
// desktop. Never part of torq-customizer.
//
// The pipe (a FIFO the caller made) carries one command a line:
//   plug | unplug                 the virtual controller joins or leaves the bus
//   choose-file PATH              the next file chooser answers PATH (the rest of the line)
//   choose-cancel                 the next file chooser is cancelled
//   answer yes|no|ok              the next message box answers so
// A box or chooser with nothing queued for it is answered as one that could not be shown.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/dialogs/scripted/scripted_dialogs.h"
#include "sim/virtual_controller.h"

namespace torq {

// One line of the pipe, read.
struct DemoControlCommand {
  enum class Kind { Plug, Unplug, ChooseFile, ChooseCancel, Answer };
  Kind kind = Kind::Plug;
  std::string path;                          // ChooseFile
  MessageAnswer answer = MessageAnswer::Ok;  // Answer
};

// nullopt for a line that is no command (it is ignored, so a typo cannot stop a run).
[[nodiscard]] std::optional<DemoControlCommand> ParseDemoControlLine(std::string_view line);

// Reads the pipe on a thread of its own for as long as it lives.
class DemoControl {
 public:
  // False from Running() when the pipe cannot be opened.
  DemoControl(const std::string& pipePath, std::shared_ptr<VirtualController> controller);
  DemoControl(const DemoControl&) = delete;
  DemoControl& operator=(const DemoControl&) = delete;
  ~DemoControl();

  [[nodiscard]] bool Running() const { return reader_.joinable(); }
  // The window's dialogs while the control lives.
  [[nodiscard]] ScriptedDialogs& Dialogs() { return dialogs_; }

  // Carries out one command (the reader's thread; tests call it directly).
  void Apply(const DemoControlCommand& command);

 private:
  void ReadLines();

  std::shared_ptr<VirtualController> controller_;
  ScriptedDialogs dialogs_;
  int pipe_ = -1;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

}  // namespace torq
