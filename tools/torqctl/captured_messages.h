// The window's message boxes, for a program without a window: every text the core would
// show is kept so torqctl can print it, and no question is ever answered Yes.
#pragma once

#include <string>
#include <vector>

#include "platform/dialogs/dialogs.h"

namespace torq::torqctl {

class CapturedMessages final : public Dialogs {
 public:
  [[nodiscard]] const std::vector<std::string>& Texts() const { return texts_; }
  [[nodiscard]] bool Shown(const std::string& text) const;
  void Clear() { texts_.clear(); }

 protected:
  MessageAnswer ShowMessage(const std::string& caption, const std::string& text, MessageIcon icon,
                            MessageButtons buttons) override;
  std::optional<std::string> ShowFileDialog(FileDialogKind kind, const std::string& filter,
                                            const std::string& defaultExtension) override;
  int LaunchUrl(const std::string& url) override;

 private:
  std::vector<std::string> texts_;
};

// A message box text on one line: its blank separator lines become ": ".
[[nodiscard]] std::string OneLine(const std::string& text);

}  // namespace torq::torqctl
