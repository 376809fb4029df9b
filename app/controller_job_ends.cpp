#include "app/controller_job_ends.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/controller_jobs.h"
#include "app/firmware_update_job.h"
#include "app/loop_steps.h"
#include "app/shell_state.h"
#include "app/state_requests.h"
#include "platform/dialogs/dialogs.h"

namespace torq {

ControllerJobEnds::ControllerJobEnds(ShellState& shell, ControllerJobs& jobs, FirmwareUpdateJob& firmwareUpdate,
                                     std::deque<DeviceChange>& pendingChanges, ControllerHoldsSink& holds)
    : shell_(shell), jobs_(jobs), firmwareUpdate_(firmwareUpdate), pendingChanges_(pendingChanges), holds_(holds) {}

JobFrame ControllerJobEnds::Take() {
  if (const std::optional<ControllerJobEnd> end = jobs_.TakeEnd()) {
    if (const auto* record = std::get_if<RecordWriteEnded>(&*end)) {
      if (!record->written) {
        shell_.dialogs->ShowError(kRecordWriteFailed);
        return JobFrame::EndProgram;
      }
      holds_.ControllerHoldsSetup();
      RequestState(shell_, StateRequest::RecordOnlyWriteDone);
    } else if (const auto* firmware = std::get_if<FirmwareUpdateEnded>(&*end)) {
      // Arrivals the update never took are connected as any other.
      std::vector<std::string> left = firmwareUpdate_.Ended();
      for (auto path = left.rbegin(); path != left.rend(); ++path)
        pendingChanges_.push_front(DeviceChange{DeviceChange::Kind::Arrival, std::move(*path)});
      // The installed application could not be dropped: the error panel waits for Escape.
      // A failed reprogramming keeps its text in the progress panel.
      if (!firmware->result.Ok() && firmware->result.GetError().stage == ControllerStage::ClearIdentity)
        shell_.appState = STATE_UPDATE_ERROR;
    }
  }
  return jobs_.FrameWaiting() ? JobFrame::Waiting : JobFrame::Free;
}

}  // namespace torq
