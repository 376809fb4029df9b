// The controller arrivals and removals the HID layer posts, as the frame takes them: an
// arrival connects (or goes to a firmware update waiting for its controller), a removal
// disconnects, and the first search for a controller plugged in before start-up runs once
// the window has shown its first picture.
#pragma once

#include <deque>

#include "app/controller_job_ends.h"
#include "platform/hid/device_change_queue.h"

namespace torq {

class ControllerJobs;
class FirmwareUpdateJob;
struct ProgramServices;
struct ShellState;

// The search for a controller that is already plugged in waits until the window has shown
// its first picture, so that a controller on a slow link never keeps the window black.
enum class FirstControllerSearch {
  None,             // made, or never asked for
  AfterFirstFrame,  // start-up asked for it; the first picture is not out yet
  Due,              // the next frame makes it
};

// The parts the device changes read and change.
struct DeviceChangeParts {
  // Whether a controller is connected.
  const ShellState& shell;
  // One job talks to the controller at a time; a connect runs on the worker.
  ControllerJobs& controllerJobs;
  FirmwareUpdateJob& firmwareUpdate;
  ControllerJobEnds& jobEnds;
  // What the HID layer posted, and what the frame has taken but not handled yet.
  DeviceChangeQueue& posted;
  std::deque<DeviceChange>& pending;
  // Start-up asks for it; the render function makes it due.
  FirstControllerSearch& firstSearch;
  // The connect and removal routines.
  ProgramServices& services;
};

class DeviceChangeHandler {
 public:
  explicit DeviceChangeHandler(DeviceChangeParts parts) : parts_(parts) {}

  // The posted and pending changes, in order. An arrival that would connect waits while the
  // worker is busy with another job (one job talks to the controller at a time); the
  // changes behind a connect wait for its end.
  [[nodiscard]] JobFrame HandlePending();

  // One arrival or removal.
  void Handle(const DeviceChange& change);

  // The first search, when it is due and no controller came first.
  void RunDueSearch();

 private:
  DeviceChangeParts parts_;
};

}  // namespace torq
