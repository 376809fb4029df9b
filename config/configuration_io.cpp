// Loading the record (and the combo block read with it) from the controller, and writing
// the record back.
#include "combos/combo_block.h"
#include "config/configuration_record.h"
#include "device/hid_device.h"
#include "device/protocol.h"
#include "status/reporter.h"

namespace torq {

LoadResult LoadConfiguration(HidDevice& device, std::uint16_t controllerVersion, LiveConfiguration& live,
                             ComboState& combos, const Reporter& reporter) {
  // The reads go straight into the live copies; a failed read may leave them partly
  // overwritten, and the connection then does not count the controller as connected.
  if (!ReadMemory(device, CONFIG_RECORD_ADDRESS, live.record.Bytes())) return LoadResult::ReadFailed;
  if (!ReadMemory(device, COMBO_BLOCK_ADDRESS, combos.block)) return LoadResult::ReadFailed;

  if (ValidateRecord(live.record, controllerVersion, reporter)) {
    bool holdsCombos = false;
    for (const SlotAssignment& slot : live.record.slots)
      holdsCombos = holdsCombos || slot.featureCode == FEATURE_CODE_BASE + FEATURE_COMBO_SEQUENCES;
    // Without a Combo Sequences slot whatever the block holds is stale.
    if (!holdsCombos) combos.block.fill(0);
  } else {
    // An invalid record is never used: the defaults take its place and everything is
    // marked for upload, so the next write repairs the controller.
    reporter.ShowError("CONTROLLER DATA NOT VALID - RESETING!");
    reporter.Log("Copy some default data for the current version\n");
    combos.block.fill(0);
    live.record = DefaultRecord();
    live.MarkAllDirty();
    RestoreActiveCombos(combos);
    return LoadResult::Replaced;
  }
  RestoreActiveCombos(combos);
  return LoadResult::Usable;
}

bool WriteConfiguration(HidDevice& device, ConfigurationRecord& record) {
  // Whatever the record came from, what the connect checks first is what this tool's
  // records hold: a record is never written that the next connect would throw away.
  record.SetVersionId(RECORD_VERSION_ID);
  record.SetSizeFlags(static_cast<std::uint16_t>((record.SizeFlags() & ~RECORD_SIZE_MASK) | RECORD_SIZE_VALUE));
  record.SetSizeFlags(static_cast<std::uint16_t>(record.SizeFlags() & ~SIZE_FLAG_FACTORY_DEFAULTS));
  record.SetClearedWord(0);
  record.SetGenCrc(0);
  record.SetGenCrc(ComputeGenCrc(record.Bytes(), GENCRC_CONSTANT));
  if (!EraseMemory(device, CONFIG_RECORD_ADDRESS, CONFIG_RECORD_PAGE_SIZE)) return false;
  // The record write is not part of the upload progress.
  return WriteMemory(device, CONFIG_RECORD_ADDRESS, record.Bytes(), false);
}

}  // namespace torq
