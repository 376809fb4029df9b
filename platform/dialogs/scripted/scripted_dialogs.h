// A Dialogs backend without a desktop: every box and chooser is answered from a queue that
// the test or the scenario script fills, and every call is recorded in order.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs/dialogs.h"

namespace torq {

struct DialogCall {
  enum class Kind { Message, FileDialog, OpenUrl };
  Kind kind = Kind::Message;
  // Message
  std::string caption;
  std::string text;
  MessageIcon icon = MessageIcon::Information;
  MessageButtons buttons = MessageButtons::Ok;
  MessageAnswer answer = MessageAnswer::Failed;
  // FileDialog
  FileDialogKind fileKind = FileDialogKind::Open;
  std::string filter;
  std::string defaultExtension;
  std::optional<std::string> path;
  // OpenUrl (only addresses that passed the web-address check reach the backend)
  std::string url;
  int result = 0;
  // True when the queue had nothing that fits this call: the answer above is a stand-in
  // (Failed, or cancel for a chooser) and a script should stop.
  bool unanswered = false;
};

// Safe to use from a worker thread as well (a worker reports its failure with a box).
class ScriptedDialogs final : public Dialogs {
 public:
  using Observer = std::function<void(const DialogCall&)>;

  void QueueAnswer(MessageAnswer answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
  }
  // nullopt queues a cancel.
  void QueueFile(std::optional<std::string> path) {
    std::lock_guard lock(mutex_);
    files_.push_back(std::move(path));
  }
  // The result the next OpenUrl calls give (kOpenUrlSuccess unless set).
  void SetUrlResult(int result) {
    std::lock_guard lock(mutex_);
    urlResult_ = result;
  }

  // Called after each recorded call, in order.
  void SetObserver(Observer observer) { observer_ = std::move(observer); }
  // Asked for more answers when a box or chooser opens with nothing queued for it (the
  // scenario runner reads the script lines that answer an open box).
  void SetAnswerSource(std::function<void()> source) { answerSource_ = std::move(source); }

  // A copy: calls may be added from another thread meanwhile.
  [[nodiscard]] std::vector<DialogCall> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  [[nodiscard]] bool HasUnansweredCall() const {
    std::lock_guard lock(mutex_);
    return unanswered_;
  }
  [[nodiscard]] std::size_t PendingAnswers() const {
    std::lock_guard lock(mutex_);
    return answers_.size();
  }
  [[nodiscard]] std::size_t PendingFiles() const {
    std::lock_guard lock(mutex_);
    return files_.size();
  }
  void ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    unanswered_ = false;
  }

 protected:
  MessageAnswer ShowMessage(const std::string& caption, const std::string& text, MessageIcon icon,
                            MessageButtons buttons) override;
  std::optional<std::string> ShowFileDialog(FileDialogKind kind, const std::string& filter,
                                            const std::string& defaultExtension) override;
  int LaunchUrl(const std::string& url) override;

 private:
  void AskForAnswers(std::unique_lock<std::recursive_mutex>& lock, const std::function<bool()>& nothingQueued);
  void Record(DialogCall call);

  // Recursive: the observer may call back into this object.
  mutable std::recursive_mutex mutex_;
  std::deque<MessageAnswer> answers_;
  std::deque<std::optional<std::string>> files_;
  int urlResult_ = kOpenUrlSuccess;
  std::vector<DialogCall> calls_;
  bool unanswered_ = false;
  Observer observer_;
  std::function<void()> answerSource_;
};

}  // namespace torq
