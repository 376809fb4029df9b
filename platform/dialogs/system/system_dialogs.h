// The desktop backend of Dialogs: SDL message boxes, file choosers through zenity or
// kdialog, web pages through xdg-open.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/system/last_folder_store.h"
#include "platform/engine/engine.h"

namespace torq {

class SystemDialogs final : public Dialogs {
 public:
  // Boxes shown from the calling thread (the window's own) are made modal to this window
  // (0: no owner). `window` is the engine's window handle (System_GetState(HGE_HWND)). A box
  // a worker thread shows has no owner: SDL ties an owned box to the thread of its window.
  void SetOwnerWindow(WindowHandle window) {
    owner_ = window;
    ownerThread_ = std::this_thread::get_id();
  }
  // Choosers open in the folder this store remembers, and the folder of each chosen file is
  // remembered in it.
  void SetLastFolderStore(std::optional<LastFolderStore> store) { lastFolder_ = std::move(store); }

 protected:
  MessageAnswer ShowMessage(const std::string& caption, const std::string& text, MessageIcon icon,
                            MessageButtons buttons) override;
  std::optional<std::string> ShowFileDialog(FileDialogKind kind, const std::string& filter,
                                            const std::string& defaultExtension) override;
  int LaunchUrl(const std::string& url) override;

 private:
  // The same box through zenity or kdialog, for when SDL cannot show one.
  MessageAnswer DesktopMessage(const std::string& caption, const std::string& text, MessageIcon icon,
                               MessageButtons buttons);

  WindowHandle owner_ = 0;
  std::thread::id ownerThread_;
  std::optional<LastFolderStore> lastFolder_;
};

// The zenity and kdialog argument vectors for one message box (argv[0] is the program path).
[[nodiscard]] std::vector<std::string> ZenityMessageArguments(const std::string& program, const std::string& caption,
                                                              const std::string& text, MessageIcon icon,
                                                              MessageButtons buttons);
[[nodiscard]] std::vector<std::string> KdialogMessageArguments(const std::string& program, const std::string& caption,
                                                               const std::string& text, MessageIcon icon,
                                                               MessageButtons buttons);
// The zenity and kdialog argument vectors for one chooser (argv[0] is the program path),
// opening in `startFolder` (absolute; empty: the current folder).
[[nodiscard]] std::vector<std::string> ZenityArguments(const std::string& program, FileDialogKind kind,
                                                       const std::string& filter, const std::string& startFolder = "");
[[nodiscard]] std::vector<std::string> KdialogArguments(const std::string& program, FileDialogKind kind,
                                                        const std::string& filter, const std::string& startFolder = "");
// The chooser's answer turned into a path: the trailing newline dropped, and for a save the
// default extension added when the chosen name has none.
[[nodiscard]] std::optional<std::string> ChosenPath(const std::string& output, FileDialogKind kind,
                                                    const std::string& defaultExtension);
// Maps a failed start of xdg-open (posix_spawn errno) or its exit code onto the shell's
// launch results; kOpenUrlSuccess when it started and succeeded.
[[nodiscard]] int OpenUrlResult(int spawnError, bool exited, int exitCode);

}  // namespace torq
