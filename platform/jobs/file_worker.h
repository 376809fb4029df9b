// The window's file work (reading and saving a profile, decoding the player's picture) on a
// thread of its own, so that a large picture or a slow disk never holds the frames.
//
// A job has two halves. The work runs on the worker and holds only what it was given:
// copies and values, never a reference into the program, because the worker may outlive the
// program (below). The apply step runs on the thread that calls DeliverFinished (the frame
// thread), after the work has ended, and gets the work's result; it may use the program
// freely. Jobs run one after another in the order they were started, and their results are
// applied in that order.
//
// At the end (the destructor) results not applied yet are dropped with their apply steps. A
// job that only reads is abandoned: the worker finishes it on its own and then ends, so a
// program that ends while an 8000-pixel picture decodes ends at once. A job that writes (a
// save the player asked for) is waited for, so the file is written whole.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace torq {

class FileWorker {
 public:
  // What the end of the program does to a job that has not ended yet.
  enum class AtEnd {
    Abandon,  // a read: its result would go to a program that is gone
    Finish,   // a write: waited for, so a file is never left half written
  };
  // When a result reaches the frame thread.
  enum class Pacing {
    // The window: Start returns at once, and a later DeliverFinished applies the result.
    Background,
    // The scenario runner: Start waits for the job on the worker and applies its result
    // before it returns, at the point of the frame where the result is asked for, so that
    // scripts which step frames see a file's outcome in the frame that asked for it.
    Stepped,
  };

  FileWorker() = default;
  ~FileWorker();
  FileWorker(const FileWorker&) = delete;
  FileWorker& operator=(const FileWorker&) = delete;

  void SetPacing(Pacing pacing) { pacing_ = pacing; }

  // Runs `work` on the worker; `apply` gets its result in DeliverFinished (Background) or
  // before Start returns (Stepped). Should the worker's thread fail to start, the work runs
  // here and now, as it would without a worker.
  template <typename T>
  void Start(std::function<T()> work, std::function<void(T)> apply, AtEnd atEnd) {
    auto slot = std::make_shared<std::optional<T>>();
    Enqueue([work = std::move(work), slot] { *slot = work(); },
            [apply = std::move(apply), slot] { apply(std::move(**slot)); }, atEnd);
  }

  // Applies the results of the jobs that have ended, in the order they were started. An
  // apply step may start further jobs.
  void DeliverFinished();

  // A job has been started whose result has not been applied yet.
  [[nodiscard]] bool Busy() const { return !pending_.empty(); }

  // Blocks until every job started so far has ended on the worker (their results still
  // wait for DeliverFinished). For tests and the scenario runner; the window never waits.
  void WaitForJobs() const;

 private:
  struct Job {
    std::uint64_t id = 0;
    std::function<void()> work;
    AtEnd atEnd = AtEnd::Abandon;
  };
  // What the frame thread and the worker share; the worker holds it too, so an abandoned
  // worker never reaches freed memory.
  struct Shared {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::deque<Job> queue;              // started, not yet taken by the worker
    std::optional<AtEnd> running;       // the job the worker is inside, if any
    std::uint64_t finishedThrough = 0;  // every job up to this id has ended
    bool stopping = false;
  };
  struct Pending {
    std::uint64_t id = 0;
    std::function<void()> apply;
  };

  void Enqueue(std::function<void()> work, std::function<void()> apply, AtEnd atEnd);
  [[nodiscard]] bool StartThread();
  static void Run(const std::shared_ptr<Shared>& shared);
  void WaitFor(std::uint64_t id) const;

  Pacing pacing_ = Pacing::Background;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::thread thread_;
  std::uint64_t lastId_ = 0;
  // Started jobs whose results are still to be applied, oldest first (frame thread only).
  std::deque<Pending> pending_;
};

}  // namespace torq
