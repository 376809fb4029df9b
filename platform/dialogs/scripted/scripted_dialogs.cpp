#include "platform/dialogs/scripted/scripted_dialogs.h"

namespace torq {
namespace {
bool AnswerFits(MessageAnswer answer, MessageButtons buttons) {
  // Any box can be closed without a button.
  if (answer == MessageAnswer::Failed) return true;
  if (buttons == MessageButtons::Ok) return answer == MessageAnswer::Ok;
  return answer == MessageAnswer::Yes || answer == MessageAnswer::No;
}
}  // namespace

MessageAnswer ScriptedDialogs::ShowMessage(const std::string& caption, const std::string& text, MessageIcon icon,
                                           MessageButtons buttons) {
  std::unique_lock lock(mutex_);
  AskForAnswers(lock, [this] { return answers_.empty(); });
  DialogCall call;
  call.kind = DialogCall::Kind::Message;
  call.caption = caption;
  call.text = text;
  call.icon = icon;
  call.buttons = buttons;
  // A queued answer that does not fit the box (yes for an ok box) is a script mistake: it
  // is left in the queue and the call counts as unanswered, so the script stops here.
  if (!answers_.empty() && AnswerFits(answers_.front(), buttons)) {
    call.answer = answers_.front();
    answers_.pop_front();
  } else {
    call.answer = MessageAnswer::Failed;
    call.unanswered = true;
  }
  MessageAnswer answer = call.answer;
  Record(std::move(call));
  return answer;
}

std::optional<std::string> ScriptedDialogs::ShowFileDialog(FileDialogKind kind, const std::string& filter,
                                                           const std::string& defaultExtension) {
  std::unique_lock lock(mutex_);
  AskForAnswers(lock, [this] { return files_.empty(); });
  DialogCall call;
  call.kind = DialogCall::Kind::FileDialog;
  call.fileKind = kind;
  call.filter = filter;
  call.defaultExtension = defaultExtension;
  if (!files_.empty()) {
    call.path = files_.front();
    files_.pop_front();
  } else {
    call.unanswered = true;
  }
  std::optional<std::string> path = call.path;
  Record(std::move(call));
  return path;
}

int ScriptedDialogs::LaunchUrl(const std::string& url) {
  std::lock_guard lock(mutex_);
  DialogCall call;
  call.kind = DialogCall::Kind::OpenUrl;
  call.url = url;
  call.result = urlResult_;
  Record(std::move(call));
  return urlResult_;
}

void ScriptedDialogs::AskForAnswers(std::unique_lock<std::recursive_mutex>& lock,
                                    const std::function<bool()>& nothingQueued) {
  // The source is called without our lock: it queues through QueueAnswer and may wait for
  // a thread that is queueing answers right now. Another thread's box may take what it
  // queued, so ask a few times.
  for (int attempt = 0; attempt < 8 && answerSource_ && nothingQueued(); ++attempt) {
    std::function<void()> source = answerSource_;
    lock.unlock();
    source();
    lock.lock();
  }
}

void ScriptedDialogs::Record(DialogCall call) {
  if (call.unanswered) unanswered_ = true;
  calls_.push_back(std::move(call));
  if (observer_) observer_(calls_.back());
}

}  // namespace torq
