/*
 * Routes requests for boxes, file choosers and web pages to the virtual methods that a backend
 * overrides. The yes/no, error and information forms go through Message, while OpenFile and
 * SaveFile differ only in the kind they pass on. OpenUrl adds a check of its own: the address must
 * pass IsWebAddress before LaunchUrl sees it. The filter parser and the name functions use no
 * dialog state.
 */
#include "platform/dialogs/dialogs.h"

#include <cctype>

#include "platform/log/log_text.h"

namespace torq {

// Cuts at each '|' first, then takes the fields in pairs: "Images|*.png; *.jpg||" gives "Images",
// "*.png; *.jpg" and "", hence one entry with the patterns "*.png" and "*.jpg".
std::vector<FileFilter> ParseFileFilter(std::string_view filter) {
  std::vector<std::string> fields;
  std::string current;
  for (char c : filter) {
    if (c == '|') {
      fields.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) fields.push_back(current);

  std::vector<FileFilter> result;
  for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
    if (fields[i].empty()) break;  // the "||" that ends the list
    FileFilter entry;
    entry.description = fields[i];
    std::string pattern;
    // The added ';' flushes the last pattern inside the loop.
    for (char c : fields[i + 1] + ";") {
      if (c == ';') {
        if (!pattern.empty()) entry.patterns.push_back(pattern);
        pattern.clear();
      } else if (c != ' ') {
        pattern.push_back(c);
      }
    }
    if (!entry.patterns.empty()) result.push_back(std::move(entry));
  }
  return result;
}

bool IsWebAddress(std::string_view url) {
  auto startsWithNoCase = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      // The cast keeps a negative char out of tolower, which would be undefined behaviour. Only
      // url is lowered, so prefixes must be given in lower case.
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    }
    return true;
  };
  std::size_t schemeLength = 0;
  if (startsWithNoCase("https:")) {
    schemeLength = 6;
  } else if (startsWithNoCase("http:")) {
    schemeLength = 5;
  } else {
    return false;
  }
  if (url.size() == schemeLength) return false;
  for (char c : url) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and fail the test below;
    // as unsigned it passes.
    auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return false;
  }
  return true;
}

MessageAnswer Dialogs::Message(const std::string& caption, const std::string& text, MessageIcon icon,
                               MessageButtons buttons) {
  return ShowMessage(caption, text, icon, buttons);
}

bool Dialogs::AskYesNo(const std::string& text) {
  return Message(kMessageCaption, text, MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes;
}

void Dialogs::ShowError(const std::string& text) {
  (void)Message(kMessageCaption, text, MessageIcon::Error, MessageButtons::Ok);
}

void Dialogs::ShowInformation(const std::string& text) {
  (void)Message(kMessageCaption, text, MessageIcon::Information, MessageButtons::Ok);
}

std::optional<std::string> Dialogs::OpenFile(const std::string& filter, const std::string& defaultExtension) {
  return ShowFileDialog(FileDialogKind::Open, filter, defaultExtension);
}

std::optional<std::string> Dialogs::SaveFile(const std::string& filter, const std::string& defaultExtension) {
  return ShowFileDialog(FileDialogKind::Save, filter, defaultExtension);
}

int Dialogs::OpenUrl(const std::string& url) {
  if (!IsWebAddress(url)) {
    Log("Refused to open \"" + MaskedForLog(url, 200) + "\": only http and https addresses are opened");
    return kOpenUrlAccessDenied;
  }
  return LaunchUrl(url);
}

void Dialogs::Log(const std::string& line) const {
  if (logSink_ != nullptr) logSink_->WriteLine(line);
}

const char* IconName(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Question: return "question";
    case MessageIcon::Error: return "error";
    case MessageIcon::Information: return "information";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return "information";
}

const char* ButtonsName(MessageButtons buttons) { return buttons == MessageButtons::YesNo ? "yesno" : "ok"; }

const char* AnswerName(MessageAnswer answer) {
  switch (answer) {
    case MessageAnswer::Yes: return "yes";
    case MessageAnswer::No: return "no";
    case MessageAnswer::Ok: return "ok";
    case MessageAnswer::Failed: return "failed";
  }
  return "failed";
}

}  // namespace torq
