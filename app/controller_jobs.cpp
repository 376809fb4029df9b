/*
 * Runs controller jobs one at a time on a single worker thread and passes their results to the
 * frame. Begin stores a body in next_, WorkerLoop runs it unlocked and stores its end, and TakeEnd
 * hands that out and frees the slot, so no job can start until the previous end is taken. The
 * worker and the frame wait on the same condition variable for different things, which is why
 * changes wake all waiters.
 */
#include "app/controller_jobs.h"

#include <utility>

#include "controller/update_worker.h"
#include "status/program_status.h"
#include "status/reporter.h"

namespace torq {

ControllerJobs::ControllerJobs(ControllerService& service, ProgramStatus& status, const Reporter& reporter,
                               WriteJournalHooks journal)
    : service_(service), status_(status), reporter_(reporter), journal_(std::move(journal)), progress_(status) {
  worker_ = std::thread([this] { WorkerLoop(); });
  workerId_ = worker_.get_id();
}

ControllerJobs::~ControllerJobs() { Stop(); }

void ControllerJobs::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // The joinable test lets the destructor follow an explicit Stop.
  if (worker_.joinable()) worker_.join();
}

void ControllerJobs::SetWake(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

void ControllerJobs::Wake() const {
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    wake = wake_;
  }
  // Called on a copy with the lock released, so the callback may use this class without
  // deadlocking.
  if (wake) wake();
}

bool ControllerJobs::Start(JobPace pace, std::function<ControllerJobEnd()> body) {
  return Begin(pace, pace == JobPace::FrameWaits, std::move(body));
}

bool ControllerJobs::Begin(JobPace pace, bool loadsRecord, std::function<ControllerJobEnd()> body) {
  std::unique_lock lock(mutex_);
  if (underWay_ || stopping_) return false;
  underWay_ = true;
  pace_ = pace;
  loadsRecord_ = loadsRecord;
  next_ = std::move(body);
  changed_.notify_all();
  // The count is read while the lock is still held, before the worker can take the job, so an
  // early release is not missed.
  if (pace != JobPace::BesideFrames) WaitForRelease(lock, releases_);
  return true;
}

void ControllerJobs::WaitForRelease(std::unique_lock<std::mutex>& lock, std::uint64_t releases) {
  if (!frameWaitsForJobs_) return;
  // Compares a count, not a flag, so older releases do not end the wait: with releases at 3, it
  // takes a fourth.
  changed_.wait(lock, [this, releases] { return end_.has_value() || releases_ > releases || stopping_; });
}

bool ControllerJobs::WaitFor(const std::function<bool()>& ready, bool releaseFrame) {
  std::unique_lock lock(mutex_);
  if (stopping_) return false;
  // ready() runs with the mutex held, here and in the wait, so it must not call methods that lock
  // it.
  if (ready()) return true;
  if (releaseFrame) {
    ++releases_;
    changed_.notify_all();
  }
  changed_.wait(lock, [this, &ready] { return stopping_ || ready(); });
  return !stopping_;
}

void ControllerJobs::Notify(const std::function<void()>& change) {
  {
    std::lock_guard lock(mutex_);
    change();
  }
  changed_.notify_all();
}

void ControllerJobs::HandOver(const std::function<void()>& change) {
  std::unique_lock lock(mutex_);
  const std::uint64_t releases = releases_;
  change();
  changed_.notify_all();
  WaitForRelease(lock, releases);
}

void ControllerJobs::FrameMayGoOn() {
  {
    std::lock_guard lock(mutex_);
    ++releases_;
  }
  changed_.notify_all();
}

bool ControllerJobs::StartConnect(std::string path) {
  return Start(JobPace::FrameWaits,
               [this, path = std::move(path)]() -> ControllerJobEnd { return ConnectEnded{service_.Connect(path)}; });
}

bool ControllerJobs::StartRecordOnlyWrite() {
  // The write reads the record and stamps only its header words, which no screen draws: the
  // writing notice over the main screen keeps being drawn while the controller takes it.
  return Begin(JobPace::FrameWaits, false, [this]() -> ControllerJobEnd {
    if (journal_.keep) journal_.keep(false);
    const bool written = service_.WriteRecordAlone().Ok();
    if (journal_.end) journal_.end(written);
    return RecordWriteEnded{written};
  });
}

bool ControllerJobs::StartFullWrite() {
  // Only the frame thread starts jobs, so nothing can start between the look and the start.
  if (Busy()) return false;
  // The outcome is set to Running before the start because the worker could finish before Start
  // returns, and a later store would overwrite its result. A refused start puts the old value
  // back.
  const WriteOutcome before = status_.writeOutcome;
  status_.progressHeading = kWriteHeading;
  status_.writeOutcome = WriteOutcome::Running;
  const bool started = Start(JobPace::BesideFrames, [this]() -> ControllerJobEnd {
    if (journal_.keep) journal_.keep(true);
    const bool written = service_.WriteEverything(progress_).Ok();
    if (!written) reporter_.ShowError(kUpdateFailedText);
    if (journal_.end) journal_.end(written);
    // Stored last: the state machine moves on when it sees it.
    status_.writeOutcome = written ? WriteOutcome::Written : WriteOutcome::Failed;
    return FullWriteEnded{written};
  });
  if (!started) status_.writeOutcome = before;
  return started;
}

bool ControllerJobs::Busy() const {
  std::lock_guard lock(mutex_);
  return underWay_;
}

bool ControllerJobs::FrameWaiting() const {
  std::lock_guard lock(mutex_);
  return underWay_ && pace_ == JobPace::FrameWaits;
}

bool ControllerJobs::RecordInFlux() const {
  std::lock_guard lock(mutex_);
  return recordWork_ > 0 || (underWay_ && loadsRecord_);
}

void ControllerJobs::AddRecordWork(int count) {
  std::lock_guard lock(mutex_);
  recordWork_ += count;
}

std::optional<ControllerJobEnd> ControllerJobs::TakeEnd() {
  std::deque<std::function<void()>> events;
  std::optional<ControllerJobEnd> end;
  {
    std::lock_guard lock(mutex_);
    // Work on the record still under way keeps the events that speak of it.
    if ((underWay_ && pace_ == JobPace::FrameWaits && !end_) || recordWork_ > 0) return std::nullopt;
    events = std::move(events_);
    events_.clear();
    if (end_) {
      end = std::move(end_);
      // A moved-from optional still holds a value, so without the reset the same end would be
      // handed out again.
      end_.reset();
      underWay_ = false;
    }
  }
  // Events run in posting order without the lock, so they can call back into this class. The slot
  // is already free, so one may even start a job.
  for (const std::function<void()>& event : events) event();
  return end;
}

void ControllerJobs::OnFrame(std::function<void()> event) {
  if (std::this_thread::get_id() != workerId_) {
    event();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  Wake();
}

void ControllerJobs::WorkerLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return next_ != nullptr || stopping_; });
    // The body is checked before stopping, so a job accepted before Stop still runs.
    if (!next_) return;
    std::function<ControllerJobEnd()> body = std::move(next_);
    // A moved-from function has no guaranteed state; clearing it keeps the next wait from seeing a
    // job that is not there.
    next_ = nullptr;
    lock.unlock();
    ControllerJobEnd end = body();
    lock.lock();
    end_ = std::move(end);
    changed_.notify_all();
    // Wake takes the same non-recursive mutex, so it has to be released first.
    lock.unlock();
    Wake();
    lock.lock();
  }
}

}  // namespace torq
