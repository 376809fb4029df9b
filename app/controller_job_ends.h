// The end of a controller job, taken by the frame: a connect or a record-only write the frame
// waited for, or a firmware update that has finished. The frame function, the device changes
// and the firmware waiting states of the state machine all take it, whichever comes first.
#pragma once

#include <deque>

#include "platform/hid/device_change_queue.h"

namespace torq {

class ControllerHoldsSink;
class ControllerJobs;
class FirmwareUpdateJob;
struct ShellState;

// What the controller worker leaves for this frame.
enum class JobFrame {
  Free,        // nothing keeps the frame
  Waiting,     // a connect or a record-only write is under way: the frame only draws
  EndProgram,  // the record-only write failed and its box was shown
};

class ControllerJobEnds {
 public:
  // shell: the dialogs a failed write is shown in and the states a job's end moves to.
  // Arrivals a firmware update never took go back to the front of pendingChanges, which
  // the frame works through; holds hears of a record-only write that went through.
  ControllerJobEnds(ShellState& shell, ControllerJobs& jobs, FirmwareUpdateJob& firmwareUpdate,
                    std::deque<DeviceChange>& pendingChanges, ControllerHoldsSink& holds);

  // The events the controller worker posted, then the end of its job once it has one. The
  // frame stays away from what a connect or a record-only write works on until it ends.
  [[nodiscard]] JobFrame Take();

 private:
  ShellState& shell_;
  ControllerJobs& jobs_;
  FirmwareUpdateJob& firmwareUpdate_;
  std::deque<DeviceChange>& pendingChanges_;
  ControllerHoldsSink& holds_;
};

inline constexpr const char* kRecordWriteFailed =
    "An error occurred when updating your controller\nplease remove your controller and restart the application\n";

}  // namespace torq
