#include "platform/jobs/file_worker.h"

#include <algorithm>
#include <system_error>

namespace torq {

FileWorker::~FileWorker() {
  pending_.clear();
  if (!thread_.joinable()) return;
  bool mustWait = false;
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    std::erase_if(shared_->queue, [](const Job& job) { return job.atEnd == AtEnd::Abandon; });
    mustWait = !shared_->queue.empty() || shared_->running == AtEnd::Finish;
  }
  shared_->changed.notify_all();
  if (mustWait) {
    thread_.join();
  } else {
    // The worker holds its own share of the state and the work's own copies; it ends by
    // itself once the job it is inside has ended.
    thread_.detach();
  }
}

void FileWorker::Enqueue(std::function<void()> work, std::function<void()> apply, AtEnd atEnd) {
  const std::uint64_t id = ++lastId_;
  pending_.push_back(Pending{id, std::move(apply)});
  if (StartThread()) {
    {
      const std::lock_guard lock(shared_->mutex);
      shared_->queue.push_back(Job{id, std::move(work), atEnd});
    }
    shared_->changed.notify_all();
  } else {
    work();
    const std::lock_guard lock(shared_->mutex);
    shared_->finishedThrough = id;
  }
  if (pacing_ == Pacing::Stepped) {
    WaitFor(id);
    DeliverFinished();
  }
}

bool FileWorker::StartThread() {
  if (thread_.joinable()) return true;
  try {
    thread_ = std::thread([shared = shared_] { Run(shared); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void FileWorker::Run(const std::shared_ptr<Shared>& shared) {
  std::unique_lock lock(shared->mutex);
  while (true) {
    shared->changed.wait(lock, [&] { return shared->stopping || !shared->queue.empty(); });
    if (shared->queue.empty()) return;  // stopping, and nothing left that must be written
    Job job = std::move(shared->queue.front());
    shared->queue.pop_front();
    shared->running = job.atEnd;
    lock.unlock();
    job.work();
    // The work's closure (and what it holds) goes before the job counts as ended.
    job.work = nullptr;
    lock.lock();
    shared->running.reset();
    shared->finishedThrough = job.id;
    shared->changed.notify_all();
  }
}

void FileWorker::WaitFor(std::uint64_t id) const {
  std::unique_lock lock(shared_->mutex);
  shared_->changed.wait(lock, [&] { return shared_->finishedThrough >= id; });
}

void FileWorker::WaitForJobs() const { WaitFor(lastId_); }

void FileWorker::DeliverFinished() {
  std::uint64_t finished = 0;
  {
    const std::lock_guard lock(shared_->mutex);
    finished = shared_->finishedThrough;
  }
  while (!pending_.empty() && pending_.front().id <= finished) {
    // Taken off first: the apply step may start another job.
    std::function<void()> apply = std::move(pending_.front().apply);
    pending_.pop_front();
    apply();
  }
}

}  // namespace torq
