// The settings document fetched on a thread of its own, so that a slow or silent server
// never holds the window. The main thread starts it once and asks each frame whether it
// has ended. The worker owns everything it touches (its address, its result) and is never
// waited for: a program that ends while a name lookup still hangs ends at once, and the
// worker finishes on its own within the fetch's time limits.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace torq {

// How a fetch ended: the text received (up to its first zero byte, empty on failure) and
// whether it begins as an accepted document.
struct FetchedSettings {
  bool accepted = false;
  std::string text;
};

class SettingsFetch {
 public:
  SettingsFetch() = default;
  // Lets go of a fetch still running; never waits for it.
  ~SettingsFetch() = default;
  SettingsFetch(const SettingsFetch&) = delete;
  SettingsFetch& operator=(const SettingsFetch&) = delete;

  // Starts fetching `url`. False when a fetch was started before or no thread could be
  // started (the program then keeps its built-in addresses, as after a failed fetch).
  [[nodiscard]] bool Start(std::string url);

  // The outcome, handed over once, after the worker has ended; nullopt while it runs,
  // before Start and after it was handed over.
  [[nodiscard]] std::optional<FetchedSettings> TakeResult();

  // True from Start until the outcome has been handed over.
  [[nodiscard]] bool Awaiting() const { return outcome_ != nullptr; }

  // True while the worker has not delivered its outcome: it is still inside the fetch.
  [[nodiscard]] bool WorkerRunning() const;

 private:
  struct Outcome;
  std::shared_ptr<Outcome> outcome_;
  bool started_ = false;
};

}  // namespace torq
