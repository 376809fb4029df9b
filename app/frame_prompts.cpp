/*
 * Turns the shell's two pending flags into yes/no questions and reports through the return value
 * whether the program ends.
 */
#include "app/frame_prompts.h"

#include "app/shell_state.h"
#include "app/state_requests.h"
#include "app/window_rest.h"
#include "platform/dialogs/dialogs.h"
#include "platform/log/log_text.h"

namespace torq {

bool FramePrompts::Ask() {
  // While the window is not at rest, a pending newer version does not hold back the firmware
  // question: control falls through to the next check in the same frame.
  if (shell_.updateAvailable && windowRest_.AtRest()) return AskForNewerVersion();
  if (shell_.firmwareOutOfDate) {
    if (!shell_.dialogs->AskYesNo(kFirmwareQuestion)) {
      shell_.dialogs->ShowError(kMustUpgradeFirmware);
      return true;
    }
    RequestState(shell_, StateRequest::FirmwareUpdate);
  }
  return false;
}

// Either answer ends the program: Yes after sending the user to the download page.
bool FramePrompts::AskForNewerVersion() {
  if (!shell_.dialogs->AskYesNo(kNewerVersionQuestion)) {
    shell_.dialogs->ShowError(kMustUpgradeApp);
    return true;
  }
  int result = shell_.dialogs->OpenUrl(shell_.downloadPageUrl);
  // The address comes from the settings document, that is from the network.
  if (const char* line = ShellErrorLine(result)) {
    WriteLogLine(shell_.engine->Log(), line, MaskedForLog(shell_.downloadPageUrl).c_str());
  }
  // The program ends even when the page could not be opened; that failure shows up in the log
  // alone.
  return true;
}

// The codes follow ShellExecute, where a result above 32 means success. So 31 gives a line, while
// 42 gives nullptr, as does an unlisted low code such as 0.
const char* ShellErrorLine(int shellResult) {
  switch (shellResult) {
    case 2: return "Open %s - Error ERROR_FILE_NOT_FOUND";
    case 3: return "Open %s - Error ERROR_PATH_NOT_FOUND";
    case 5: return "Open %s - Error SE_ERR_ACCESSDENIED";
    case 8: return "Open %s - Error SE_ERR_OOM";
    case 11: return "Open %s - Error ERROR_BAD_FORMAT";
    case 26: return "Open %s - Error SE_ERR_SHARE";
    case 27: return "Open %s - Error SE_ERR_ASSOCINCOMPLETE";
    case 28: return "Open %s - Error SE_ERR_DDETIMEOUT";
    case 29: return "Open %s - Error SE_ERR_DDEFAIL";
    case 30: return "Open %s - Error SE_ERR_DDEBUSY";
    case 31: return "Open %s - Error SE_ERR_NOASSOC";
    case 32: return "Open %s - Error SE_ERR_DLLNOTFOUND";
    default: return nullptr;
  }
}

}  // namespace torq
