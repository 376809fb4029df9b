/*
 * Copies the addresses from the parsed settings document into the shell state, or leaves
 * everything alone when parsing yields nothing.
 */
#include "app/settings_application.h"

#include <optional>

#include "app/program.h"
#include "online/settings_document.h"

namespace torq {

void ApplySettingsDocument(Program& program) {
  const std::optional<SettingsFromDocument> found = ReadSettingsDocument(program.settings);
  if (!found) return;
  program.shell.downloadPageUrl = found->downloadPageUrl;
  program.shell.supportPageUrl = found->supportPageUrl;
  // Only ever raised here: a later document cannot withdraw the prompt.
  if (found->updateAvailable) program.shell.updateAvailable = true;
}

}  // namespace torq
