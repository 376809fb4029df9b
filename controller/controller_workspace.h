// Everything the controller service works on, owned in one place, for front ends without
// the window (torqctl, and the service's tests): the shared status, the live configuration
// with its combos and custom picture, the built-in combo database, the connection and the
// two writers. The window's Program owns the same parts among its own.
//
// Members are declared in the order they depend on each other, so the writers (and their
// threads) go first and the state they read last.
#pragma once

#include <atomic>

#include <memory>

#include "combos/combo_block.h"
#include "combos/combo_database.h"
#include "combos/combo_images.h"
#include "config/configuration_record.h"
#include "connection/controller_connection.h"
#include "controller/controller_service.h"
#include "controller/firmware_update.h"
#include "controller/update_worker.h"
#include "status/program_status.h"
#include "status/reporter.h"

namespace torq {

class HidTransport;

// Draws each active sequence's pair of pictures (its game's title over its name) for the
// updater's combo images.
void InstallComboImageRenderer(ControllerUpdater& updater, const ComboState& combos, const ComboImageArtwork& artwork,
                               const int& ellipsisWidth, const Reporter& reporter);

// Loads the combo database the tool carries; a cut-short database is logged and lists none.
void LoadBuiltInComboDatabase(ComboDatabase& database, const Reporter& reporter);

// The advance of "..." in the combo pictures' glyph metrics (0 without them).
[[nodiscard]] int ComboEllipsisWidth();

class ControllerWorkspace {
 public:
  // Controllers are found on transport; reporter's log and boxes are the front end's.
  ControllerWorkspace(std::shared_ptr<HidTransport> transport, Reporter reporter);
  ControllerWorkspace(const ControllerWorkspace&) = delete;
  ControllerWorkspace& operator=(const ControllerWorkspace&) = delete;

  ProgramStatus status;
  Reporter reporter;
  LiveConfiguration live;
  ComboState combos;
  ComboDatabase comboDatabase;
  ComboImageArtwork comboArtwork;
  CustomImageBuffer customImage{};
  // Set once customImage holds a picture of the player's; until then a write leaves the
  // controller's picture alone.
  std::atomic<bool> customImageHeld{false};
  int ellipsisWidth = 0;
  ControllerConnection connection;
  ControllerUpdater updater;
  FirmwareUpdater firmware;
  ControllerService service;
};

}  // namespace torq
