#include "online/settings_fetch.h"

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "online/settings_document.h"

namespace torq {

// Shared by the main thread and the worker; whichever lets go last frees it.
struct SettingsFetch::Outcome {
  std::mutex mutex;
  std::optional<FetchedSettings> result;  // set once by the worker
};

bool SettingsFetch::Start(std::string url) {
  if (started_) return false;
  started_ = true;
  auto outcome = std::make_shared<Outcome>();
  try {
    // The worker holds its own copies only: nothing of the program it was started by.
    std::thread([outcome, url = std::move(url)] {
      FetchedSettings fetched;
      fetched.accepted = FetchSettingsText(url, fetched.text);
      const std::lock_guard<std::mutex> lock(outcome->mutex);
      outcome->result = std::move(fetched);
    }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  outcome_ = std::move(outcome);
  return true;
}

bool SettingsFetch::WorkerRunning() const {
  if (!outcome_) return false;
  const std::lock_guard<std::mutex> lock(outcome_->mutex);
  return !outcome_->result.has_value();
}

std::optional<FetchedSettings> SettingsFetch::TakeResult() {
  if (!outcome_) return std::nullopt;
  std::optional<FetchedSettings> result;
  {
    const std::lock_guard<std::mutex> lock(outcome_->mutex);
    result = std::move(outcome_->result);
  }
  if (result) outcome_.reset();
  return result;
}

}  // namespace torq
