#include "app/program_services.h"

#include <optional>
#include <utility>

#include "app/program.h"
#include "app/settings_application.h"
#include "assets/embedded_assets.h"
#include "combos/combo_database.h"
#include "combos/glyph_metrics.h"
#include "controller/controller_workspace.h"

namespace torq {

ProgramServices DefaultProgramServices(Program& program) {
  ProgramServices services;
  services.startSettingsFetch = [&program] { (void)program.settingsFetch.Start(SettingsUrl(program.settings)); };
  services.receiveSettingsDocument = [&program] {
    std::optional<FetchedSettings> fetched = program.settingsFetch.TakeResult();
    if (!fetched || !fetched->accepted) return false;
    program.settings.text = std::move(fetched->text);
    return true;
  };
  services.applySettingsDocument = [&program] { ApplySettingsDocument(program); };
  services.loadComboDatabase = [&program] { LoadBuiltInComboDatabase(program.comboDatabase, program.reporter); };
  services.freeComboDatabase = [&program] { program.comboDatabase.FreeComboDatabase(); };
  services.computeEllipsisWidth = [] { return ComboEllipsisWidth(); };
  services.discardImage = [&program] {
    if (CustomImageEditor* picture = program.customImageEditor.get()) picture->DiscardImage(program.live.record);
    // Also a picture put back from a journal, which the editor never held.
    program.customImageHeld = false;
  };
  services.registerControllerNotifications = [&program](WindowHandle /*window*/) {
    return program.connection.RegisterControllerNotifications(program.deviceChanges);
  };
  // The connect runs on the controller worker; the frame takes its end.
  services.connectController = [&program](const char* path) {
    (void)program.controllerJobs.StartConnect(path != nullptr ? path : "");
  };
  services.controllerRemoved = [&program] { program.connection.ControllerRemoved(); };
  services.closeController = [&program] { program.connection.CloseAtExit(); };
  return services;
}

}  // namespace torq
