#include "app/program_services.h"

#include <memory>

#include "app/controller_shutdown.h"
#include "app/shell_state.h"

#if __has_include("device/connection.h")
#include "device/connection.h"
#define TORQ_HAS_CONNECTION 1
#endif
#if __has_include("online/settings_document.h")
#include "online/settings_document.h"
#define TORQ_HAS_SETTINGS_DOCUMENT 1
#endif
#if __has_include("combos/combo_database.h")
#include "combos/combo_database.h"
#define TORQ_HAS_COMBO_DATABASE 1
#endif
#if __has_include("combos/combo_glyphs.h")
#include "combos/combo_glyphs.h"
#define TORQ_HAS_COMBO_GLYPHS 1
#endif
#if __has_include("editors/custom_image.h")
#include "editors/custom_image.h"
#define TORQ_HAS_CUSTOM_IMAGE 1
#endif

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
#ifdef TORQ_HAS_SETTINGS_DOCUMENT
  services.fetchSettingsDocument = [] { return FetchSettingsDocument(); };
  services.applySettingsDocument = [] { ApplySettingsDocument(); };
#else
  // No document reader in this build: as when the document cannot be fetched.
  services.fetchSettingsDocument = [] { return false; };
  services.applySettingsDocument = [] {};
#endif
#ifdef TORQ_HAS_COMBO_DATABASE
  services.loadComboDatabase = [] { LoadComboDatabase(); };
  services.freeComboDatabase = [] { FreeComboDatabase(); };
#else
  services.loadComboDatabase = [] {};
  services.freeComboDatabase = [] {};
#endif
#ifdef TORQ_HAS_COMBO_GLYPHS
  services.computeEllipsisWidth = [] { return EllipsisAdvance(); };
#else
  services.computeEllipsisWidth = [] { return 0; };
#endif
#ifdef TORQ_HAS_CONNECTION
  services.registerControllerNotifications = [](WindowHandle window) {
    return RegisterControllerNotifications(window);
  };
  services.connectController = [](const char* path) { WriteRadioState(path); };
  services.controllerRemoved = [] { ControllerRemoved(); };
  services.closeController = [] { CloseControllerAtExit(); };
#else
  services.registerControllerNotifications = [](WindowHandle) { return false; };
  services.connectController = [](const char*) {};
  services.controllerRemoved = [] {
    Shell().controllerConnected = false;
    Shell().controllerFirmware = 0;
  };
  services.closeController = [] {};
#endif
#ifdef TORQ_HAS_CUSTOM_IMAGE
  services.discardImage = [] { DiscardImage(); };
#else
  services.discardImage = [] {};
#endif
  return services;
}

}  // namespace torq
