#include "app/program_services.h"

#include <memory>
#include <optional>

#include "app/controller_shutdown.h"
#include "combos/glyph_metrics.h"
#include "device/connection.h"
#include "online/settings_document.h"

namespace torq {
namespace {
std::unique_ptr<ProgramServices>& Instance() {
  static std::unique_ptr<ProgramServices> services = std::make_unique<ProgramServices>(DefaultProgramServices());
  return services;
}
}  // namespace

ProgramServices& Services() { return *Instance(); }
void ResetProgramServices() { Instance() = std::make_unique<ProgramServices>(DefaultProgramServices()); }

ProgramServices DefaultProgramServices() {
  ProgramServices services;
  services.fetchSettingsDocument = [] { return FetchSettingsDocument(); };
  services.applySettingsDocument = [] { ApplySettingsDocument(); };
  // The built-in combo database and the custom picture belong to parts of the program that
  // are not in this build yet: nothing to load or drop.
  services.loadComboDatabase = [] {};
  services.freeComboDatabase = [] {};
  services.computeEllipsisWidth = [] {
    const std::optional<GlyphMetricsTable> metrics = EmbeddedGlyphMetrics();
    return metrics ? EllipsisAdvance(*metrics) : 0;
  };
  services.discardImage = [] {};
  services.registerControllerNotifications = [](WindowHandle window) {
    return RegisterControllerNotifications(window);
  };
  services.connectController = [](const char* path) { WriteRadioState(path); };
  services.controllerRemoved = [] { ControllerRemoved(); };
  services.closeController = [] { CloseControllerAtExit(); };
  return services;
}

}  // namespace torq
