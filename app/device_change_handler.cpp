#include "app/device_change_handler.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "app/controller_jobs.h"
#include "app/firmware_update_job.h"
#include "app/program_services.h"
#include "app/shell_state.h"

namespace torq {

JobFrame DeviceChangeHandler::HandlePending() {
  std::deque<DeviceChange>& pending = parts_.pending;
  for (DeviceChange& change : parts_.posted.TakeAll()) pending.push_back(std::move(change));
  while (!pending.empty()) {
    const DeviceChange& next = pending.front();
    if (next.kind == DeviceChange::Kind::Arrival && !parts_.shell.controllerConnected && parts_.controllerJobs.Busy() &&
        !parts_.firmwareUpdate.UnderWay()) {
      return JobFrame::Free;
    }
    const DeviceChange change = std::move(pending.front());
    pending.pop_front();
    Handle(change);
    if (parts_.controllerJobs.FrameWaiting()) return JobFrame::Waiting;
  }
  return JobFrame::Free;
}

void DeviceChangeHandler::Handle(const DeviceChange& change) {
  const ShellState& shell = parts_.shell;
  const bool arrival = change.kind == DeviceChange::Kind::Arrival;
  // A controller plugged in before the first search has its own notice, which takes the
  // search's place: it gets one connect, not two.
  if (arrival) parts_.firstSearch = FirstControllerSearch::None;
  if (arrival && !shell.controllerConnected) {
    // The connect routine takes the path in capitals; the HID layer compares paths
    // without regard to case.
    std::string path = change.path;
    std::transform(path.begin(), path.end(), path.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // A firmware update waits for the controller it reset and connects it itself.
    if (parts_.firmwareUpdate.UnderWay()) {
      parts_.firmwareUpdate.Arrived(std::move(path));
    } else {
      parts_.services.connectController(path.c_str());
    }
    // A connect that has already ended (the scenario runner's frames wait for it) brings
    // its screens now.
    (void)parts_.jobEnds.Take();
  } else if (!arrival && shell.controllerConnected) {
    // Any device-interface removal while connected counts as the controller's.
    parts_.services.controllerRemoved();
  }
}

void DeviceChangeHandler::RunDueSearch() {
  if (parts_.firstSearch != FirstControllerSearch::Due) return;
  parts_.firstSearch = FirstControllerSearch::None;
  if (!parts_.shell.controllerConnected) parts_.services.connectController(nullptr);
}

}  // namespace torq
