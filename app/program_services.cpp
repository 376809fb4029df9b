#include "app/program_services.h"

#include <optional>
#include <utility>

#include "app/controller_jobs.h"
#include "app/settings_application.h"
#include "app/shell_state.h"
#include "assets/embedded_assets.h"
#include "combos/combo_database.h"
#include "combos/glyph_metrics.h"
#include "connection/controller_connection.h"
#include "controller/controller_workspace.h"
#include "editors/custom_image_editor.h"
#include "online/settings_document.h"
#include "online/settings_fetch.h"
#include "platform/hid/device_change_queue.h"

namespace torq {

ProgramServices DefaultProgramServices(const ProgramServiceParts& parts) {
  ProgramServices services;
  services.startSettingsFetch = [parts] { (void)parts.settingsFetch.Start(SettingsUrl(parts.settings)); };
  services.receiveSettingsDocument = [parts] {
    std::optional<FetchedSettings> fetched = parts.settingsFetch.TakeResult();
    if (!fetched || !fetched->accepted) return false;
    parts.settings.text = std::move(fetched->text);
    return true;
  };
  services.applySettingsDocument = [parts] { ApplySettingsDocument(parts.settings, parts.shell); };
  services.loadComboDatabase = [parts] { LoadBuiltInComboDatabase(parts.comboDatabase, parts.reporter); };
  services.freeComboDatabase = [parts] { parts.comboDatabase.FreeComboDatabase(); };
  services.computeEllipsisWidth = [] { return ComboEllipsisWidth(); };
  services.discardImage = [parts] {
    if (CustomImageEditor* picture = parts.customImageEditor.get()) picture->DiscardImage(parts.live.record);
    // Also a picture put back from a journal, which the editor never held.
    parts.customImageHeld = false;
  };
  services.registerControllerNotifications = [parts](WindowHandle /*window*/) {
    return parts.connection.RegisterControllerNotifications(parts.deviceChanges);
  };
  // The connect runs on the controller worker; the frame takes its end.
  services.connectController = [parts](const char* path) {
    (void)parts.controllerJobs.StartConnect(path != nullptr ? path : "");
  };
  services.controllerRemoved = [parts] { parts.connection.ControllerRemoved(); };
  services.closeController = [parts] { parts.connection.CloseAtExit(); };
  return services;
}

}  // namespace torq
