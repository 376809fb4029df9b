/*
 * Turns a refused open into two texts, a multi-line one for the error box and a single line for
 * the log. Both mask the path, quote the system's own words for the error number, and choose their
 * remedy through NoPermission, so box and log agree on the cause. ShowOpenRefusal sends both out
 * through the reporter.
 */
#include "app/open_refusal.h"

#include <cstring>

#include "platform/log/log_text.h"
#include "status/reporter.h"

namespace torq {
namespace {

constexpr const char* kRuleRemedy =
    "Install the udev rule 70-torq-controller.rules: it comes with the package,\n"
    "and an installation from source puts it in lib/udev/rules.d.\n"
    "Then unplug the controller and plug it in again.\n";
constexpr const char* kBusyRemedy =
    "Close the program that is using the controller,\n"
    "then unplug the controller and plug it in again.\n";

bool NoPermission(const OpenRefusal& refusal) { return refusal.diagnosis.kind == DeviceOpenError::PermissionDenied; }

}  // namespace

std::string OpenRefusalBox(const OpenRefusal& refusal) {
  const std::string path = MaskedForLog(refusal.path);
  // Copied into a string at once, since a later strerror call may overwrite the buffer it returns.
  const std::string cause = std::strerror(refusal.diagnosis.error);
  if (NoPermission(refusal)) {
    return "A controller is plugged in, but this user may not open it.\n \n" + path + ": " + cause + "\n \n" +
           kRuleRemedy;
  }
  return "A controller is plugged in, but another program is holding it.\n \n" + path + ": " + cause + "\n \n" +
         kBusyRemedy;
}

std::string OpenRefusalLogLine(const OpenRefusal& refusal) {
  const std::string head =
      "Cannot open the controller " + MaskedForLog(refusal.path) + ": " + std::strerror(refusal.diagnosis.error);
  if (NoPermission(refusal)) {
    return head +
           " - install the udev rule 70-torq-controller.rules (from the package, or lib/udev/rules.d), then plug "
           "the controller in again";
  }
  return head + " - another program holds it; close that program, then plug the controller in again";
}

void ShowOpenRefusal(const Reporter& reporter, const OpenRefusal& refusal) {
  // The line goes in as an argument, so a percent sign in the path is not taken for a format.
  reporter.Log("%s", OpenRefusalLogLine(refusal).c_str());
  reporter.ShowError(OpenRefusalBox(refusal));
}

}  // namespace torq
