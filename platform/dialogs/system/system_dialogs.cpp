#include "platform/dialogs/system/system_dialogs.h"

#include <SDL.h>

#include <cerrno>

#include "platform/dialogs/system/child_process.h"
#include "platform/log/log_text.h"

namespace torq {
namespace {

// The desktop's dialog program: zenity when it is installed, kdialog otherwise.
struct DialogProgram {
  std::string path;
  bool isZenity = false;
};

std::optional<DialogProgram> FindDialogProgram() {
  if (auto zenity = FindProgram("zenity")) return DialogProgram{*zenity, true};
  if (auto kdialog = FindProgram("kdialog")) return DialogProgram{*kdialog, false};
  return std::nullopt;
}

}  // namespace

MessageAnswer SystemDialogs::ShowMessage(const std::string& caption, const std::string& text, MessageIcon icon,
                                         MessageButtons buttons) {
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  if (icon == MessageIcon::Error) flags = SDL_MESSAGEBOX_ERROR;
  // SDL has no question icon; a question is a warning-level box on every desktop.
  if (icon == MessageIcon::Question) flags = SDL_MESSAGEBOX_WARNING;

  constexpr int kIdNo = 0, kIdYes = 1, kIdOk = 2;
  SDL_MessageBoxButtonData yesNo[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kIdNo, "No"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kIdYes, "Yes"},
  };
  SDL_MessageBoxButtonData ok[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kIdOk, "OK"},
  };
  SDL_MessageBoxData box{};
  box.flags = flags;
  // The real engine's window handle is its SDL_Window.
  box.window = std::this_thread::get_id() == ownerThread_ ? reinterpret_cast<SDL_Window*>(owner_) : nullptr;
  box.title = caption.c_str();
  box.message = text.c_str();
  if (buttons == MessageButtons::YesNo) {
    box.numbuttons = 2;
    box.buttons = yesNo;
  } else {
    box.numbuttons = 1;
    box.buttons = ok;
  }
  int chosen = -1;
  if (SDL_ShowMessageBox(&box, &chosen) != 0) {
    // SDL's own X11 box needs the X server's core fonts, which many desktops no longer
    // install; the desktop's dialog programs show the same box.
    std::string sdlError = SDL_GetError();
    MessageAnswer answer = DesktopMessage(caption, text, icon, buttons);
    if (answer == MessageAnswer::Failed) Log("Message box could not be shown: " + MaskedForLog(sdlError));
    return answer;
  }
  // Without a display SDL returns at once with -1 and no error: that is no answer.
  switch (chosen) {
    case kIdYes: return MessageAnswer::Yes;
    case kIdNo: return MessageAnswer::No;
    case kIdOk: return MessageAnswer::Ok;
    default: return MessageAnswer::Failed;
  }
}

std::vector<std::string> ZenityMessageArguments(const std::string& program, const std::string& caption,
                                                const std::string& text, MessageIcon icon, MessageButtons buttons) {
  std::vector<std::string> argv{program};
  if (buttons == MessageButtons::YesNo) {
    argv.push_back("--question");
    argv.push_back("--ok-label=Yes");
    argv.push_back("--cancel-label=No");
  } else {
    argv.push_back(icon == MessageIcon::Error ? "--error" : "--info");
  }
  // Texts are shown as they are, never read as markup.
  argv.push_back("--no-markup");
  argv.push_back("--title=" + caption);
  argv.push_back("--text=" + text);
  return argv;
}

std::vector<std::string> KdialogMessageArguments(const std::string& program, const std::string& caption,
                                                 const std::string& text, MessageIcon icon, MessageButtons buttons) {
  const char* kind = buttons == MessageButtons::YesNo ? "--yesno" : icon == MessageIcon::Error ? "--error" : "--msgbox";
  return {program, "--title", caption, kind, text};
}

MessageAnswer SystemDialogs::DesktopMessage(const std::string& caption, const std::string& text, MessageIcon icon,
                                            MessageButtons buttons) {
  const std::optional<DialogProgram> program = FindDialogProgram();
  if (!program) return MessageAnswer::Failed;
  const std::vector<std::string> argv = program->isZenity
                                            ? ZenityMessageArguments(program->path, caption, text, icon, buttons)
                                            : KdialogMessageArguments(program->path, caption, text, icon, buttons);
  ChildResult child = RunChild(argv, false, std::chrono::hours(24));
  if (child.spawnError != 0 || !child.exited) return MessageAnswer::Failed;
  // Both programs: 0 for Yes or OK, 1 for No or a closed box; anything else is a failure.
  if (buttons == MessageButtons::Ok) return child.exitCode <= 1 ? MessageAnswer::Ok : MessageAnswer::Failed;
  if (child.exitCode == 0) return MessageAnswer::Yes;
  if (child.exitCode == 1) return MessageAnswer::No;
  return MessageAnswer::Failed;
}

std::vector<std::string> ZenityArguments(const std::string& program, FileDialogKind kind, const std::string& filter,
                                         const std::string& startFolder) {
  std::vector<std::string> argv{program, "--file-selection"};
  // The trailing slash makes zenity open the folder instead of proposing it as a name.
  if (!startFolder.empty()) argv.push_back("--filename=" + startFolder + "/");
  if (kind == FileDialogKind::Save) {
    argv.push_back("--save");
    argv.push_back("--confirm-overwrite");
    argv.push_back("--title=Save");
  } else {
    argv.push_back("--title=Open");
  }
  for (const FileFilter& entry : ParseFileFilter(filter)) {
    std::string argument = "--file-filter=" + entry.description + " |";
    for (const std::string& pattern : entry.patterns) argument += " " + pattern;
    argv.push_back(argument);
  }
  return argv;
}

std::vector<std::string> KdialogArguments(const std::string& program, FileDialogKind kind, const std::string& filter,
                                          const std::string& startFolder) {
  std::vector<std::string> argv{program, kind == FileDialogKind::Save ? "--getsavefilename" : "--getopenfilename",
                                startFolder.empty() ? std::string(".") : startFolder + "/"};
  std::string filterArgument;
  for (const FileFilter& entry : ParseFileFilter(filter)) {
    if (!filterArgument.empty()) filterArgument += "\n";
    std::string patterns;
    for (const std::string& pattern : entry.patterns) patterns += (patterns.empty() ? "" : " ") + pattern;
    filterArgument += entry.description + " (" + patterns + ")";
  }
  if (!filterArgument.empty()) argv.push_back(filterArgument);
  return argv;
}

std::optional<std::string> ChosenPath(const std::string& output, FileDialogKind kind,
                                      const std::string& defaultExtension) {
  std::string path = output;
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  if (path.empty()) return std::nullopt;
  if (kind == FileDialogKind::Save && !defaultExtension.empty()) {
    std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.find('.') == std::string::npos) path += "." + defaultExtension;
  }
  return path;
}

std::optional<std::string> SystemDialogs::ShowFileDialog(FileDialogKind kind, const std::string& filter,
                                                         const std::string& defaultExtension) {
  const std::optional<DialogProgram> program = FindDialogProgram();
  if (!program) {
    Log("No file chooser found (zenity or kdialog)");
    ShowError(
        "Files cannot be chosen: no file chooser program was found.\n"
        "Please install zenity or kdialog and try again.");
    return std::nullopt;
  }
  const std::string startFolder = lastFolder_ ? lastFolder_->Load().value_or("") : "";
  const std::vector<std::string> argv = program->isZenity ? ZenityArguments(program->path, kind, filter, startFolder)
                                                          : KdialogArguments(program->path, kind, filter, startFolder);
  // The chooser is modal: wait for the user however long it takes.
  ChildResult child = RunChild(argv, true, std::chrono::hours(24));
  if (child.spawnError != 0) {
    Log("The file chooser " + MaskedForLog(argv[0]) + " could not be started (errno " +
        std::to_string(child.spawnError) + ")");
    ShowError("The file chooser could not be started.");
    return std::nullopt;
  }
  // Exit code 1 is the user's cancel in both programs.
  if (!child.exited || child.exitCode != 0) return std::nullopt;
  std::optional<std::string> chosen = ChosenPath(child.output, kind, defaultExtension);
  if (chosen && lastFolder_ && !lastFolder_->Remember(*chosen)) Log("The last folder used could not be remembered");
  return chosen;
}

// How a failed launch maps onto the shell's results (and so onto the log lines the frame
// function writes for the download page):
// - posix_spawn failures are the start of xdg-open itself: a missing program is "file not
//   found", a missing folder on its path "path not found", no permission "access denied",
//   no memory or process slots "out of memory", a file that is no program "bad format";
// - xdg-open's own exit codes: 1 (bad arguments) "bad format", 2 (the address names a
//   file that does not exist) "file not found", 3 (no tool to open it) "no association",
//   4 (the handler failed) the shell's "DDE failure"; any other code as "no association".
// An opener still running when we stop waiting is counted a success: the browser is up.
int OpenUrlResult(int spawnError, bool exited, int exitCode) {
  if (spawnError != 0) {
    switch (spawnError) {
      case ENOENT: return kOpenUrlFileNotFound;
      case ENOTDIR:
      case ELOOP:
      case ENAMETOOLONG: return kOpenUrlPathNotFound;
      case EACCES:
      case EPERM: return kOpenUrlAccessDenied;
      case ENOMEM:
      case EAGAIN: return kOpenUrlOutOfMemory;
      case ENOEXEC: return kOpenUrlBadFormat;
      default: return kOpenUrlNoAssociation;
    }
  }
  if (!exited) return kOpenUrlSuccess;
  switch (exitCode) {
    case 0: return kOpenUrlSuccess;
    case 1: return kOpenUrlBadFormat;
    case 2: return kOpenUrlFileNotFound;
    case 3: return kOpenUrlNoAssociation;
    case 4: return kOpenUrlDdeFail;
    default: return kOpenUrlNoAssociation;
  }
}

int SystemDialogs::LaunchUrl(const std::string& url) {
  std::optional<std::string> opener = FindProgram("xdg-open");
  if (!opener) return OpenUrlResult(ENOENT, false, 0);
  ChildResult child = RunChild({*opener, url}, false, std::chrono::seconds(3));
  return OpenUrlResult(child.spawnError, child.exited, child.exitCode);
}

}  // namespace torq
