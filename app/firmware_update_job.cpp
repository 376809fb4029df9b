#include "app/firmware_update_job.h"

#include <utility>

#include "controller/update_worker.h"
#include "status/program_status.h"
#include "status/reporter.h"

namespace torq {

FirmwareUpdateJob::FirmwareUpdateJob(ControllerService& service, ControllerJobs& jobs, ProgramStatus& status,
                                     const Reporter& reporter, WriteJournalHooks journal)
    : service_(service),
      jobs_(jobs),
      status_(status),
      reporter_(reporter),
      journal_(std::move(journal)),
      progress_(status) {}

bool FirmwareUpdateJob::Start(bool inBootProgram) {
  if (underWay_ || jobs_.Busy()) return false;
  underWay_ = true;
  returned_ = false;
  jobs_.Notify([this] {
    arrivals_.clear();
    writeMayStart_ = false;
  });
  const bool started = jobs_.Start(JobPace::BesideFramesAfterStart, [this, inBootProgram]() -> ControllerJobEnd {
    return FirmwareUpdateEnded{service_.UpdateFirmware(*this, progress_, FirmwareUpdatePlan::Window(inBootProgram))};
  });
  if (!started) underWay_ = false;
  return started;
}

void FirmwareUpdateJob::Arrived(std::string path) {
  // The connect of it loads the record on the worker.
  jobs_.AddRecordWork(1);
  jobs_.HandOver([this, &path] { arrivals_.push_back(std::move(path)); });
}

void FirmwareUpdateJob::WriteMayStart() {
  jobs_.Notify([this] { writeMayStart_ = true; });
}

std::vector<std::string> FirmwareUpdateJob::Ended() {
  underWay_ = false;
  returned_ = false;
  std::vector<std::string> left;
  jobs_.Notify([this, &left] {
    left.assign(std::make_move_iterator(arrivals_.begin()), std::make_move_iterator(arrivals_.end()));
    arrivals_.clear();
  });
  jobs_.AddRecordWork(-static_cast<int>(left.size()));
  return left;
}

ControllerResult<void> FirmwareUpdateJob::AwaitReconnect(ControllerStage stage) {
  for (;;) {
    // An arrival handed over already is connected first; until another one comes the frame
    // has nothing to wait for.
    std::string path;
    const bool arrived = jobs_.WaitFor(
        [this, &path] {
          if (arrivals_.empty()) return false;
          path = std::move(arrivals_.front());
          arrivals_.pop_front();
          return true;
        },
        true);
    if (!arrived) return Fail(ControllerError::At(stage, "the program is ending"));
    // A connect that fails leaves the controller unconnected; the next arrival tries again,
    // as the window has always waited for a controller during an update.
    (void)service_.Connect(path);
    jobs_.AddRecordWork(-1);
    if (status_.controllerConnected) return Success<ControllerError>();
  }
}

void FirmwareUpdateJob::ReprogrammingStarts() { jobs_.FrameMayGoOn(); }

// State 16 loads the defaults on the frame thread, which draws the live record; the job
// only says that the controller is back.
void FirmwareUpdateJob::LoadDefaults(LiveConfiguration& /*live*/) {
  returned_ = true;
  jobs_.FrameMayGoOn();
}

bool FirmwareUpdateJob::BeforeDefaultsWrite(ProgressSink& /*progress*/) {
  // State 12 heads the write and counts it as running first.
  if (!jobs_.WaitFor([this] { return writeMayStart_; })) return false;
  if (journal_.keep) journal_.keep(true);
  return true;
}

void FirmwareUpdateJob::AfterDefaultsWrite(bool written) {
  if (!written) reporter_.ShowError(kUpdateFailedText);
  if (journal_.end) journal_.end(written);
  // Stored last: state 13 moves on when it sees it.
  status_.writeOutcome = written ? WriteOutcome::Written : WriteOutcome::Failed;
}

}  // namespace torq
