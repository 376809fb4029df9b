#include "app/journal_steps.h"

#include <algorithm>
#include <memory>

#include "app/program.h"
#include "app/window_rest.h"
#include "device/hid_device.h"
#include "platform/hid/hid_transport.h"
#include "platform/log/log_text.h"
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
  return JournalEntryFor(program.live, program.combos, HeldPicture{program.customImage, program.customImageHeld},
                         kind == WriteKind::Full);
}

// The journal's set-up becomes the live one; false (nothing changed) when its record holds
// a value the record cannot hold. The record is carried onto the firmware this tool carries,
// as a profile load does, so that the controller keeps it once written.
bool PutBack(Program& program, WriteJournalEntry entry) {
  if (!PrepareOutsideRecord(entry.record)) return false;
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

  if (entry.customImage && entry.customImage->size() == program.customImage.size()) {
    std::copy(entry.customImage->begin(), entry.customImage->end(), program.customImage.begin());
    program.customImageHeld = true;
  }
  return true;
}

// A path for a log line: the folder comes from the environment, outside text.
std::string ForLog(const std::string& path) { return MaskedForLog(path); }

}  // namespace

void KeepWriteJournal(Program& program, WriteKind kind) {
  if (!program.journal.Enabled()) return;
  const std::optional<ControllerIdentity> controller = ConnectedController(program);
  if (!controller) return;
  if (program.journalRestorePending) {
    // The journal still holds the player's set-up, to be offered once this write is done.
    program.reporter.Log("Write journal kept for the question to come: %s",
                         ForLog(program.journal.JournalPath(*controller)).c_str());
    return;
  }
  if (!program.journal.Keep(*controller, EntryFor(program, kind)))
    program.reporter.Log("Write journal not kept: %s (%s)", ForLog(program.journal.JournalPath(*controller)).c_str(),
                         program.journal.Problem().c_str());
}

void EndWriteJournal(Program& program, bool completed) {
  if (!completed || !program.journal.Enabled() || program.journalRestorePending) return;
  if (const std::optional<ControllerIdentity> controller = ConnectedController(program)) {
    if (!program.journal.Drop(*controller))
      program.reporter.Log("Write journal not removed: %s (%s)",
                           ForLog(program.journal.JournalPath(*controller)).c_str(), program.journal.Problem().c_str());
  }
}

void OfferJournalRestore(Program& program, LoadResult loaded) {
  if (!program.journal.Enabled()) return;
  const std::optional<ControllerIdentity> controller = ConnectedController(program);
  if (!controller) return;
  const WriteJournal& journal = program.journal;
  const std::string path = ForLog(journal.JournalPath(*controller));
  // Defaults standing in for an invalid record are not what the controller had.
  if (loaded == LoadResult::Usable && !journal.KeepLastRead(*controller, program.live.record))
    program.reporter.Log("Last controller settings not kept: %s (%s)",
                         ForLog(journal.LastReadPath(*controller)).c_str(), journal.Problem().c_str());

  const JournalRead read = journal.Find(*controller);
  if (read.lookup == JournalLookup::None) {
    // No journal can be there when its folder is refused (a link in its place, say).
    if (!journal.Problem().empty()) program.reporter.Log("Write journal not looked for: %s", journal.Problem().c_str());
    return;
  }
  if (read.lookup == JournalLookup::Damaged) {
    program.reporter.Log("Write journal not readable, left as it is: %s (%s)", path.c_str(), journal.Problem().c_str());
    return;
  }
  if (const std::string fault = RecordValueFault(read.entry.record); !fault.empty()) {
    program.reporter.Log("Write journal holds a set-up the controller cannot take (%s), left as it is: %s",
                         fault.c_str(), path.c_str());
    return;
  }
  program.reporter.Log("Write journal found: %s", path.c_str());
  program.journalRestorePending = true;
}

void AskPendingJournalRestore(Program& program) {
  if (!program.journalRestorePending) return;
  if (program.shell.appState != STATE_WORKING || !program.shell.controllerConnected || !program.windowRest.AtRest())
    return;
  program.journalRestorePending = false;
  const std::optional<ControllerIdentity> controller = ConnectedController(program);
  if (!controller) return;
  const WriteJournal& journal = program.journal;
  // Looked at again: the controller in hand now is the one whose journal is asked about.
  const JournalRead read = journal.Find(*controller);
  if (read.lookup != JournalLookup::Found || !RecordValueFault(read.entry.record).empty()) return;
  const std::string path = ForLog(journal.JournalPath(*controller));
  switch (program.reporter.Question(kRestoreJournalQuestion)) {
    case QuestionAnswer::Yes:
      // Kept until the write that finishes the job has gone through.
      if (!PutBack(program, read.entry)) program.reporter.Log("Write journal not put back: %s", path.c_str());
      break;
    case QuestionAnswer::No:
      if (!journal.Drop(*controller))
        program.reporter.Log("Write journal not removed: %s (%s)", path.c_str(), journal.Problem().c_str());
      break;
    case QuestionAnswer::Unanswered:
      program.reporter.Log("Restore question not answered: the write journal stays for the next connect: %s",
                           path.c_str());
      break;
  }
}

}  // namespace torq
