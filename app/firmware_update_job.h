// The window's firmware update: the controller service's one update sequence, run as a job
// on the controller worker, with the window's own part between its steps.
//
// The window's states show how far it has come (app/state_machine.h): 15 while the
// controller is reset and reprogrammed, 16 once it has left with the new firmware, 12 and
// 13 for the write of the defaults. The frame hands the job what it waits for: each
// arrival of a controller (the job connects it on the worker), the controller's return
// seen by state 16, and the write's start in state 12. A removal is handled by the frame as
// always.
#pragma once

#include <atomic>
#include <deque>
#include <string>
#include <vector>

#include "app/controller_jobs.h"
#include "controller/controller_service.h"

namespace torq {

class Reporter;
struct ProgramStatus;

class FirmwareUpdateJob final : public ControllerReturn {
 public:
  // Everything named here outlives the job; journal is kept and ended around the write of
  // the defaults, as around every full write.
  FirmwareUpdateJob(ControllerService& service, ControllerJobs& jobs, ProgramStatus& status, const Reporter& reporter,
                    WriteJournalHooks journal);

  // On the frame thread. Starts the update; inBootProgram: a connect found the controller
  // back in its boot program with autoUpdate set, so the update starts with the
  // reprogramming. False while another job is under way.
  bool Start(bool inBootProgram);
  // From Start until the frame took the job's end.
  [[nodiscard]] bool UnderWay() const { return underWay_; }
  // A controller arrived (its path as the hot-plug hook gives it): the job connects it when
  // it waits for one.
  void Arrived(std::string path);
  // True once the controller is back and connected with the new firmware: state 16 then
  // loads the defaults.
  [[nodiscard]] bool ControllerReturned() const { return returned_; }
  // State 12 has headed the write and counts it as running: the job may write.
  void WriteMayStart();
  // The frame took the job's end. Returns the arrivals the job never took (it ended
  // without waiting for them), for the frame to connect as any other.
  [[nodiscard]] std::vector<std::string> Ended();

  // ControllerReturn, on the worker.
  [[nodiscard]] ControllerResult<void> AwaitReconnect(ControllerStage stage) override;
  void ReprogrammingStarts() override;
  void LoadDefaults(LiveConfiguration& live) override;
  [[nodiscard]] bool BeforeDefaultsWrite(ProgressSink& progress) override;
  void AfterDefaultsWrite(bool written) override;

 private:
  ControllerService& service_;
  ControllerJobs& jobs_;
  ProgramStatus& status_;
  const Reporter& reporter_;
  WriteJournalHooks journal_;
  StatusProgress progress_;
  bool underWay_ = false;  // the frame's
  std::atomic<bool> returned_{false};
  // Guarded by the jobs' lock (ControllerJobs::Notify and WaitFor).
  std::deque<std::string> arrivals_;
  bool writeMayStart_ = false;
};

}  // namespace torq
