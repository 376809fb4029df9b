/*
 * Wires up what a front end without a window needs: the constructor builds the connection, the
 * writers and the service over shared state held by reference, then loads the combo database and
 * installs the picture renderer. From then on, the connection's recordLoaded event matches the
 * combos read back with that database.
 */
#include "controller/controller_workspace.h"

#include <optional>
#include <utility>

#include "assets/embedded_assets.h"
#include "combos/combo_selection.h"
#include "combos/glyph_metrics.h"

namespace torq {

void InstallComboImageRenderer(ControllerUpdater& updater, const ComboState& combos, const ComboImageArtwork& artwork,
                               const int& ellipsisWidth, const Reporter& reporter) {
  // The renderer keeps references, not copies: it draws from the combos and width as they are at
  // upload time, and all four objects must outlive its use.
  updater.SetComboImageRenderer(
      [&combos, &artwork, &ellipsisWidth, &reporter](int entry, std::span<std::uint8_t, COMBO_IMAGE_SIZE> image) {
        const ActiveCombos& active = combos.active;
        const auto i = static_cast<std::size_t>(entry);
        // A failed drawing is only logged and does not stop the upload. Entry 0 is logged as image
        // 1.
        if (!RenderComboSlotImage(artwork, ellipsisWidth, active.gameTitles[i], active.names[i], image)) {
          reporter.Log("Combo image %d could not be drawn", entry + 1);
        }
      });
}

void LoadBuiltInComboDatabase(ComboDatabase& database, const Reporter& reporter) {
  const ComboDatabaseResult loaded = database.LoadComboDatabase(assets::Find("comboDatabase.bin"));
  if (loaded.status == ComboDatabaseStatus::CutShort)
    reporter.Log("Combo database cut short at byte %zu - no combos listed", loaded.offset);
}

int ComboEllipsisWidth() {
  const std::optional<GlyphMetricsTable> metrics = EmbeddedGlyphMetrics();
  return metrics ? EllipsisAdvance(*metrics) : 0;
}

ControllerWorkspace::ControllerWorkspace(std::shared_ptr<HidTransport> transport, Reporter frontEndReporter)
    : reporter(frontEndReporter),
      comboArtwork(EmbeddedComboImageArtwork()),
      connection(ConnectionTarget{live, combos, status, reporter},
                 LinkContext{reporter.logSink(), &status.progressPercent, std::move(transport)}),
      updater(UpdateTarget{live, combos, customImage, customImageHeld, status, reporter}),
      firmware(status, reporter),
      service(ControllerServiceParts{connection, live, combos, status, reporter, updater, firmware}) {
  // As the window does at start-up: the combos read back are matched with the database, so
  // that a write keeps them and their pictures.
  LoadBuiltInComboDatabase(comboDatabase, reporter);
  // Must be a member, because the renderer installed next keeps a reference to it.
  ellipsisWidth = ComboEllipsisWidth();
  InstallComboImageRenderer(updater, combos, comboArtwork, ellipsisWidth, reporter);
  ConnectionEvents events;
  // The handler captures this, so the workspace must stay at one address.
  events.recordLoaded = [this](LoadResult /*loaded*/) {
    if (ResolveActiveCombos(combos, comboDatabase) == ComboResolveResult::UnknownIds)
      reporter.Log("Combo sequences not in the database - combo data kept as it is");
  };
  connection.SetEvents(std::move(events));
}

}  // namespace torq
