// What a script command works with: the headless engine, the scripted dialogs, the
// transcript and the virtual controller, and the queue of steps the command leaves behind
// (frames to run, things to do between frames, conditions to wait for).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/hid/hid_transport.h"

namespace torq {

class FlashFile;
class HeadlessEngine;
struct Program;
class ScriptedDialogs;
class Transcript;
class VirtualHidTransport;
class VirtualController;

class RunnerContext {
 public:
  RunnerContext(HeadlessEngine& engine, ScriptedDialogs& dialogs, Transcript& transcript)
      : engine_(engine), dialogs_(dialogs), transcript_(transcript) {}

  [[nodiscard]] HeadlessEngine& Engine() { return engine_; }
  [[nodiscard]] ScriptedDialogs& Dialogs() { return dialogs_; }
  [[nodiscard]] Transcript& Log() { return transcript_; }

  // The program the script drives; set once it is built, valid while it runs.
  Program* program = nullptr;

  // The virtual controller of the run (the program's transport).
  std::shared_ptr<VirtualHidTransport> transport;
  std::shared_ptr<VirtualController> controller;
  // Plugs and unplugs of a transport the script installed after start-up reach the
  // program through this watch; it ends when the program's loop does.
  std::unique_ptr<DeviceChangeWatch> deviceChanges;
  // --flash-out: the file that follows the flash of the run's controller as it changes (the
  // controller plugged last); nullptr without the option.
  const FlashFile* flashOut = nullptr;
  // Controllers the script has plugged at least once: the first plug gives a controller the
  // default set-up; later plugs keep its flash (a firmware update or a write lives on).
  std::vector<std::weak_ptr<VirtualController>> preparedControllers;

  // Steps a command leaves behind, run in order before the next script line.
  void RunFrames(int count);
  void Then(std::function<void()> step);
  // Runs frames until `done` holds (checked before each frame), at most `maxFrames`; then
  // the script stops with `failure`.
  void WaitUntil(std::function<bool()> done, int maxFrames, std::string failure);

  // Stops the script with a non-zero exit and this message.
  void Fail(std::string message);
  [[nodiscard]] bool Failed() const { return !failure_.empty(); }
  [[nodiscard]] const std::string& Failure() const { return failure_; }

  // The buttons the script holds down (bit 0 left, bit 1 right).
  int heldButtons = 0;
  // The script line being run, for error messages.
  int lineNumber = 0;

  // The runner's own use: the next step, or false when none is queued. A frame step
  // returns true in runFrame.
  struct Step {
    enum class Kind { Frame, Do, Wait } kind = Kind::Frame;
    std::function<void()> action;
    std::function<bool()> done;
    int framesLeft = 0;
    std::string failure;
  };
  [[nodiscard]] std::deque<Step>& Steps() { return steps_; }

 private:
  HeadlessEngine& engine_;
  ScriptedDialogs& dialogs_;
  Transcript& transcript_;
  std::deque<Step> steps_;
  std::string failure_;
};

}  // namespace torq
