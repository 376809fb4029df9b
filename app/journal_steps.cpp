#include "app/journal_steps.h"

#include <algorithm>
#include <memory>

#include "app/program.h"
#include "device/hid_device.h"
#include "platform/hid/hid_transport.h"
#include "profiles/write_journal.h"

namespace torq {
namespace {

std::optional<ControllerIdentity> ConnectedController(const Program& program) {
  const std::shared_ptr<HidDevice> device = program.connection.Device();
  if (!device || !device->HidDevHandle) return std::nullopt;
  const HidConnection& handle = *device->HidDevHandle;
  return ControllerIdentity{handle.VendorId(), handle.ProductId(), handle.SerialNumber()};
}

WriteJournalEntry EntryFor(const Program& program, WriteKind kind) {
  return JournalEntryFor(program.live, program.combos, program.customImage, kind == WriteKind::Full);
}

void PutBack(Program& program, const WriteJournalEntry& entry) {
  LiveConfiguration& live = program.live;
  live.record = entry.record;
  bool anySlot = false;
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    live.slotDirty[slot] = entry.slots[slot];
    anySlot = anySlot || entry.slots[slot];
  }
  live.configDirty = entry.fullUpdate || anySlot;
  live.unsavedChanges = true;

  // The ids come back alone, as when the list is read from the controller.
  ActiveCombos& active = program.combos.active;
  active = ActiveCombos{};
  active.count = static_cast<std::int32_t>(std::min<std::size_t>(entry.comboIds.size(), MAX_ACTIVE_COMBOS));
  std::copy_n(entry.comboIds.begin(), active.count, active.ids.begin());

  if (entry.customImage && entry.customImage->size() == program.customImage.size())
    std::copy(entry.customImage->begin(), entry.customImage->end(), program.customImage.begin());
}

}  // namespace

void KeepWriteJournal(Program& program, WriteKind kind) {
  if (!program.journal.Enabled()) return;
  const std::optional<ControllerIdentity> controller = ConnectedController(program);
  if (!controller) return;
  if (!program.journal.Keep(*controller, EntryFor(program, kind)))
    program.reporter.Log("Write journal not kept: %s", program.journal.JournalPath(*controller).c_str());
}

void EndWriteJournal(Program& program, bool completed) {
  if (!completed || !program.journal.Enabled()) return;
  if (const std::optional<ControllerIdentity> controller = ConnectedController(program)) {
    if (!program.journal.Drop(*controller))
      program.reporter.Log("Write journal not removed: %s", program.journal.JournalPath(*controller).c_str());
  }
}

void OfferJournalRestore(Program& program, LoadResult loaded) {
  if (!program.journal.Enabled()) return;
  const std::optional<ControllerIdentity> controller = ConnectedController(program);
  if (!controller) return;
  const WriteJournal& journal = program.journal;
  // Defaults standing in for an invalid record are not what the controller had.
  if (loaded == LoadResult::Usable && !journal.KeepLastRead(*controller, program.live.record))
    program.reporter.Log("Last controller settings not kept: %s", journal.LastReadPath(*controller).c_str());

  const JournalRead read = journal.Find(*controller);
  if (read.lookup == JournalLookup::None) return;
  if (read.lookup == JournalLookup::Damaged) {
    program.reporter.Log("Write journal not readable, left as it is: %s", journal.JournalPath(*controller).c_str());
    return;
  }
  program.reporter.Log("Write journal found: %s", journal.JournalPath(*controller).c_str());
  if (program.reporter.Ask(kRestoreJournalQuestion)) {
    // Kept until the write that finishes the job has gone through.
    PutBack(program, read.entry);
  } else if (!journal.Drop(*controller)) {
    program.reporter.Log("Write journal not removed: %s", journal.JournalPath(*controller).c_str());
  }
}

}  // namespace torq
