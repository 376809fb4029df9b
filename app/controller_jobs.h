// The window's one worker for controller work: the connect, the record-only write, the full
// write and the firmware update run on it, one at a time, so that the frame never waits
// for the controller and only one thread talks to it.
//
// A job ends with one value the frame takes (TakeEnd). What the connection tells the
// screens while a job runs (arrived, removed, record loaded, ...) is posted here with
// OnFrame and run by the frame thread, in order. Progress goes through the program's
// progress values (StatusProgress), which the progress panel reads each frame.
//
// A job the frame used to wait for (the connect, the record-only write) keeps the frame
// away from what it writes: the frame only draws until it ends, and its posted events run
// when the frame takes its end. A job that always ran beside the frames (the full write,
// the firmware update) lets the frame go on, and its events run each frame, except while
// it loads the record the screens draw (the update's reconnect).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "controller/controller_error.h"
#include "controller/controller_service.h"
#include "controller/status_progress.h"

namespace torq {

class Reporter;
struct ProgramStatus;

// How each job ended.
struct ConnectEnded {
  ControllerResult<ControllerSnapshot> result;
};
struct RecordWriteEnded {
  bool written = false;
};
struct FullWriteEnded {
  bool written = false;
};
struct FirmwareUpdateEnded {
  ControllerResult<FirmwareUpdateOutcome> result;
};
using ControllerJobEnd = std::variant<ConnectEnded, RecordWriteEnded, FullWriteEnded, FirmwareUpdateEnded>;

enum class JobPace {
  FrameWaits,    // the frame only draws until the job ends
  BesideFrames,  // the frame goes on; the job's progress is on screen
  // Beside the frames, but frames that wait for jobs wait for its first FrameMayGoOn (the
  // firmware update, whose first step the frame used to take itself).
  BesideFramesAfterStart,
};

// The write journal around a write (app/journal_steps.h): kept before the controller is
// written, dropped once the write completed. Either may be left empty.
struct WriteJournalHooks {
  std::function<void(bool fullUpdate)> keep;
  std::function<void(bool completed)> end;
};

class ControllerJobs {
 public:
  // Everything named here outlives the jobs; the destructor waits for the job under way.
  ControllerJobs(ControllerService& service, ProgramStatus& status, const Reporter& reporter,
                 WriteJournalHooks journal);
  ~ControllerJobs();
  ControllerJobs(const ControllerJobs&) = delete;
  ControllerJobs& operator=(const ControllerJobs&) = delete;

  // Each Start returns false (and starts nothing) while another job is under way or its
  // end has not been taken yet.

  // The connect sequence on path (empty: the first controller found).
  bool StartConnect(std::string path);
  // The record alone, between the journal's keep and end.
  bool StartRecordOnlyWrite();
  // The full update: counted as running (writeOutcome) and headed from this call on, so the
  // state machine's next look already sees it; its box on failure and its outcome come from
  // the worker, as the window has always shown them.
  bool StartFullWrite();
  // Any other job body, for the firmware update and tests; one the frame waits for counts as
  // loading the record.
  bool Start(JobPace pace, std::function<ControllerJobEnd()> body);

  // A job is under way or its end is still to be taken.
  [[nodiscard]] bool Busy() const;
  // A job of the FrameWaits pace is under way or its end is still to be taken.
  [[nodiscard]] bool FrameWaiting() const;

  // A job is writing the live record and combos the screens draw: a connect, or
  // record work handed to a job that runs beside the frames (the firmware update's
  // reconnect). The frame counts the work in before the job may start it, so it never
  // draws the record while the job writes it; the worker counts it out once done.
  [[nodiscard]] bool RecordInFlux() const;
  void AddRecordWork(int count);

  // On the frame thread: runs the events posted so far (none while the record is in flux)
  // and then hands over the end of a job that has ended, once.
  [[nodiscard]] std::optional<ControllerJobEnd> TakeEnd();

  // From the worker: queued for the frame thread. From any other thread: run at once.
  void OnFrame(std::function<void()> event);

  // The scenario runner steps frames in this process: a frame that starts a FrameWaits job
  // waits there for its end, as the frame did before the job moved off it, so every frame
  // sees what it saw then. The real window never waits.
  void SetFrameWaitsForJobs(bool waits) { frameWaitsForJobs_ = waits; }

  // Called from the worker whenever a job ends or posts an event (the window's wake).
  void SetWake(std::function<void()> wake);

  // Shutdown: lets a job that waits (WaitFor) give up, and waits for the job under way to
  // end. No job starts afterwards.
  void Stop();

  // A job that waits for the frame's word (a controller's arrival, the frame reaching a
  // state) keeps what it waits for behind these, under the jobs' own lock:
  // From the worker: waits until ready() holds; false when the jobs are being stopped. With
  // releaseFrame, a frame waiting for the job may go on once the job has to wait.
  [[nodiscard]] bool WaitFor(const std::function<bool()>& ready, bool releaseFrame = false);
  // From the frame: makes the change the job waits for.
  void Notify(const std::function<void()>& change);
  // From the frame: the same for work the frame itself used to do (a connect). When frames
  // wait for jobs, the frame then waits until the job says it may go on, or ends.
  void HandOver(const std::function<void()>& change);
  // From the worker: the part of the job the frame used to wait for is done.
  void FrameMayGoOn();

 private:
  // Start, saying whether the job loads the record the screens draw (RecordInFlux).
  bool Begin(JobPace pace, bool loadsRecord, std::function<ControllerJobEnd()> body);
  void WorkerLoop();
  void Wake() const;
  // With frameWaitsForJobs_: waits (lock held) until the job calls FrameMayGoOn after
  // `releases`, or ends.
  void WaitForRelease(std::unique_lock<std::mutex>& lock, std::uint64_t releases);

  ControllerService& service_;
  ProgramStatus& status_;
  const Reporter& reporter_;
  WriteJournalHooks journal_;
  StatusProgress progress_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::function<ControllerJobEnd()> next_;
  JobPace pace_ = JobPace::BesideFrames;
  bool underWay_ = false;  // from Start until the frame took the end
  std::optional<ControllerJobEnd> end_;
  std::deque<std::function<void()>> events_;
  std::uint64_t releases_ = 0;  // FrameMayGoOn calls
  int recordWork_ = 0;          // AddRecordWork's count
  bool loadsRecord_ = false;    // the job under way loads the record (a connect)
  bool stopping_ = false;
  bool frameWaitsForJobs_ = false;
  std::function<void()> wake_;
  std::thread worker_;  // last but one: started once everything above exists
  std::thread::id workerId_;
};

}  // namespace torq
