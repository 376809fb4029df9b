#include "app/settings_application.h"

#include <optional>

#include "app/shell_state.h"
#include "online/settings_document.h"

namespace torq {

void ApplySettingsDocument(SettingsDocumentState& settings, ShellState& shell) {
  const std::optional<SettingsFromDocument> found = ReadSettingsDocument(settings);
  if (!found) return;
  shell.downloadPageUrl = found->downloadPageUrl;
  shell.supportPageUrl = found->supportPageUrl;
  if (found->updateAvailable) shell.updateAvailable = true;
}

}  // namespace torq
