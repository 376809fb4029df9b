// The Windows backend of Dialogs: MessageBoxW owned by the program's window,
// IFileOpenDialog and IFileSaveDialog with the program's filters, ShellExecuteW for web
// pages (Dialogs::OpenUrl lets only http: and https: addresses through).
#pragma once

#include <string>
#include <thread>

#include "platform/dialogs/dialogs.h"
#include "platform/engine/engine.h"

namespace torq {

class Win32Dialogs final : public Dialogs {
 public:
  // Boxes and choosers shown from the window's own thread are modal to the window
  // (System_GetState(HGE_HWND)); those of a worker thread have no owner, as a window owned
  // across threads would wait on the window's busy message loop.
  void SetOwnerWindow(WindowHandle window) {
    owner_ = window;
    ownerThread_ = std::this_thread::get_id();
  }

 protected:
  MessageAnswer ShowMessage(const std::string& caption, const std::string& text, MessageIcon icon,
                            MessageButtons buttons) override;
  std::optional<std::string> ShowFileDialog(FileDialogKind kind, const std::string& filter,
                                            const std::string& defaultExtension) override;
  int LaunchUrl(const std::string& url) override;

 private:
  [[nodiscard]] WindowHandle OwnerForThisThread() const;

  WindowHandle owner_ = 0;
  std::thread::id ownerThread_;
};

}  // namespace torq
