// A Dialogs backend without a desktop: every box and chooser is answered from a queue that
// the test or the scenario script fills, and every call is recorded in order.
#pragma once

#include <deque>
#include <functional>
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

class ScriptedDialogs final : public Dialogs {
 public:
  using Observer = std::function<void(const DialogCall&)>;

  void QueueAnswer(MessageAnswer answer) { answers_.push_back(answer); }
  // nullopt queues a cancel.
  void QueueFile(std::optional<std::string> path) { files_.push_back(std::move(path)); }
  // The result the next OpenUrl calls give (kOpenUrlSuccess unless set).
  void SetUrlResult(int result) { urlResult_ = result; }

  // Called after each recorded call, in order.
  void SetObserver(Observer observer) { observer_ = std::move(observer); }

  [[nodiscard]] const std::vector<DialogCall>& Calls() const { return calls_; }
  [[nodiscard]] bool HasUnansweredCall() const { return unanswered_; }
  [[nodiscard]] std::size_t PendingAnswers() const { return answers_.size(); }
  [[nodiscard]] std::size_t PendingFiles() const { return files_.size(); }
  void ClearCalls() { calls_.clear(); unanswered_ = false; }

 protected:
  MessageAnswer ShowMessage(const std::string& caption, const std::string& text, MessageIcon icon,
                            MessageButtons buttons) override;
  std::optional<std::string> ShowFileDialog(FileDialogKind kind, const std::string& filter,
                                            const std::string& defaultExtension) override;
  int LaunchUrl(const std::string& url) override;

 private:
  void Record(DialogCall call);

  std::deque<MessageAnswer> answers_;
  std::deque<std::optional<std::string>> files_;
  int urlResult_ = kOpenUrlSuccess;
  std::vector<DialogCall> calls_;
  bool unanswered_ = false;
  Observer observer_;
};

}  // namespace torq
