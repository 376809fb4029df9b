// Message boxes, file choosers and web pages: the few places where the program hands the
// user over to the desktop.
//
// `Dialogs` is the one entry point the program's logic uses (the entry point owns the live
// instance and hands it to the program). The public calls are the same for every backend; the checks that must
// hold whatever backend runs (only web addresses may be opened) live here, the desktop
// work lives in the backends: SystemDialogs (SDL message boxes, zenity or kdialog, xdg-open)
// and ScriptedDialogs (answers from a queue, records every call; tests and the runner).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/log_sink.h"

namespace torq {

enum class MessageIcon { Question, Error, Information };
enum class MessageButtons { YesNo, Ok };
// Failed: the box could not be shown (no display, the user closed it without a button).
// Callers treat every answer other than Yes as No.
enum class MessageAnswer { Yes, No, Ok, Failed };
enum class FileDialogKind { Open, Save };

// The caption of every box the program shows.
inline constexpr const char* kMessageCaption = "Torq Customizer";

// Result of OpenUrl, numbered like the desktop shell's launch results: above 32 is success,
// 0 to 32 a failure whose number tells what went wrong.
inline constexpr int kOpenUrlSuccess = 33;
inline constexpr int kOpenUrlFileNotFound = 2;    // the opener program is missing
inline constexpr int kOpenUrlPathNotFound = 3;    // a part of the opener's path is not a folder
inline constexpr int kOpenUrlAccessDenied = 5;    // not allowed to run, or an address we refuse
inline constexpr int kOpenUrlOutOfMemory = 8;     // no memory or no process slot to start it
inline constexpr int kOpenUrlBadFormat = 11;      // the opener is not a runnable program
inline constexpr int kOpenUrlNoAssociation = 31;  // no program on the desktop handles the address
inline constexpr int kOpenUrlDdeFail = 29;        // the handler was found but failed

// One "description|pattern;pattern" pair of a file-dialog filter.
struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;  // "*.profile", "*.png" ...
};

// Splits a filter written as "Controller Profiles|*.profile||" (pairs of description and
// patterns separated by '|', ending in "||"; several patterns are separated by ';').
[[nodiscard]] std::vector<FileFilter> ParseFileFilter(std::string_view filter);

// True for an address the program may hand to the desktop: "http:" or "https:" (any case),
// followed by something, with no control characters or spaces.
[[nodiscard]] bool IsWebAddress(std::string_view url);

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A modal box; returns the button chosen. Ok boxes answer Ok (or Failed).
  [[nodiscard]] MessageAnswer Message(const std::string& caption, const std::string& text, MessageIcon icon,
                                      MessageButtons buttons);
  // Convenience forms with the program's caption.
  [[nodiscard]] bool AskYesNo(const std::string& text);  // true only for Yes
  void ShowError(const std::string& text);
  void ShowInformation(const std::string& text);

  // File choosers. `filter` as ParseFileFilter takes it; `defaultExtension` without the dot
  // ("profile"), added to a saved name that has no extension. nullopt: cancelled or failed.
  [[nodiscard]] std::optional<std::string> OpenFile(const std::string& filter, const std::string& defaultExtension);
  [[nodiscard]] std::optional<std::string> SaveFile(const std::string& filter, const std::string& defaultExtension);

  // Opens a web page in the user's browser. Only http: and https: addresses are opened: the
  // settings document comes from the network and must not be able to start a local file or
  // program through us. Anything else is refused, logged, and answered kOpenUrlAccessDenied.
  [[nodiscard]] int OpenUrl(const std::string& url);

  // Where refusals and backend failures are logged (the engine's log in the program);
  // nullptr: nowhere. The sink outlives its use here.
  void SetLogSink(LogSink* sink) { logSink_ = sink; }

 protected:
  virtual MessageAnswer ShowMessage(const std::string& caption, const std::string& text, MessageIcon icon,
                                    MessageButtons buttons) = 0;
  virtual std::optional<std::string> ShowFileDialog(FileDialogKind kind, const std::string& filter,
                                                    const std::string& defaultExtension) = 0;
  // Called only with addresses that passed IsWebAddress.
  virtual int LaunchUrl(const std::string& url) = 0;

  void Log(const std::string& line) const;

 private:
  LogSink* logSink_ = nullptr;
};

// Names used in transcripts and scripts.
[[nodiscard]] const char* IconName(MessageIcon icon);
[[nodiscard]] const char* ButtonsName(MessageButtons buttons);
[[nodiscard]] const char* AnswerName(MessageAnswer answer);

}  // namespace torq
