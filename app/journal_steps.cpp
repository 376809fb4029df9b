#include "app/journal_steps.h"

#include <algorithm>
#include <memory>
#include <string>

#include "combos/combo_block.h"
#include "connection/controller_connection.h"
#include "device/hid_device.h"
#include "platform/hid/hid_transport.h"
#include "platform/log/log_text.h"
#include "status/program_status.h"
#include "status/reporter.h"

namespace torq {
namespace {

// A path for a log line: the folder comes from the environment, outside text.
std::string ForLog(const std::string& path) { return MaskedForLog(path); }

}  // namespace

std::optional<ControllerIdentity> JournalSteps::ConnectedController() const {
  const std::shared_ptr<HidDevice> device = connection_.Device();
  if (!device || !device->HidDevHandle) return std::nullopt;
  const HidConnection& handle = *device->HidDevHandle;
  return ControllerIdentity{handle.VendorId(), handle.ProductId(), handle.SerialNumber()};
}

WriteJournalEntry JournalSteps::EntryFor(WriteKind kind) const {
  return JournalEntryFor(setup_.live, setup_.combos, HeldPicture{setup_.customImage, setup_.customImageHeld},
                         kind == WriteKind::Full);
}

// The journal's set-up becomes the live one; false (nothing changed) when its record holds
// a value the record cannot hold. The record is carried onto the firmware this tool carries,
// as a profile load does, so that the controller keeps it once written.
bool JournalSteps::PutBack(const WriteJournalEntry& entry) {
  ConfigurationRecord record = entry.record;
  if (!PrepareOutsideRecord(record)) return false;
  LiveConfiguration& live = setup_.live;
  live.record = record;
  bool anySlot = false;
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    live.slotDirty[slot] = entry.slots[slot];
    anySlot = anySlot || entry.slots[slot];
  }
  live.configDirty = entry.fullUpdate || anySlot;
  live.unsavedChanges = true;

  // The ids come back alone, as when the list is read from the controller.
  ActiveCombos& active = setup_.combos.active;
  active = ActiveCombos{};
  active.count = static_cast<std::int32_t>(std::min<std::size_t>(entry.comboIds.size(), MAX_ACTIVE_COMBOS));
  std::copy_n(entry.comboIds.begin(), active.count, active.ids.begin());

  if (entry.customImage && entry.customImage->size() == setup_.customImage.size()) {
    std::copy(entry.customImage->begin(), entry.customImage->end(), setup_.customImage.begin());
    setup_.customImageHeld = true;
  }
  return true;
}

void JournalSteps::Keep(WriteKind kind) {
  if (!journal_.Enabled()) return;
  const std::optional<ControllerIdentity> controller = ConnectedController();
  if (!controller) return;
  if (restorePending_) {
    // The journal still holds the player's set-up, to be offered once this write is done.
    reporter_.Log("Write journal kept for the question to come: %s", ForLog(journal_.JournalPath(*controller)).c_str());
    return;
  }
  if (!journal_.Keep(*controller, EntryFor(kind)))
    reporter_.Log("Write journal not kept: %s (%s)", ForLog(journal_.JournalPath(*controller)).c_str(),
                  journal_.Problem().c_str());
}

void JournalSteps::End(bool completed) {
  if (!completed || !journal_.Enabled() || restorePending_) return;
  if (const std::optional<ControllerIdentity> controller = ConnectedController()) {
    if (!journal_.Drop(*controller))
      reporter_.Log("Write journal not removed: %s (%s)", ForLog(journal_.JournalPath(*controller)).c_str(),
                    journal_.Problem().c_str());
  }
}

WriteJournalHooks JournalSteps::Hooks() {
  return WriteJournalHooks{[this](bool fullUpdate) { Keep(fullUpdate ? WriteKind::Full : WriteKind::RecordOnly); },
                           [this](bool completed) { End(completed); }};
}

JournalSteps::ConnectCheck JournalSteps::CheckAfterConnect(LoadResult loaded) {
  ConnectCheck check;
  if (!journal_.Enabled()) return check;
  const std::optional<ControllerIdentity> controller = ConnectedController();
  if (!controller) return check;
  check.path = ForLog(journal_.JournalPath(*controller));
  // Defaults standing in for an invalid record are not what the controller had.
  if (loaded == LoadResult::Usable && !journal_.KeepLastRead(*controller, setup_.live.record))
    check.lastReadNotKept = ForLog(journal_.LastReadPath(*controller)) + " (" + journal_.Problem() + ")";

  const JournalRead read = journal_.Find(*controller);
  if (read.lookup == JournalLookup::None) {
    // No journal can be there when its folder is refused (a link in its place, say).
    if (!journal_.Problem().empty()) {
      check.journal = ConnectCheck::Journal::NotLookedFor;
      check.detail = journal_.Problem();
    }
  } else if (read.lookup == JournalLookup::Damaged) {
    check.journal = ConnectCheck::Journal::Damaged;
    check.detail = journal_.Problem();
  } else if (std::string fault = RecordValueFault(read.entry.record); !fault.empty()) {
    check.journal = ConnectCheck::Journal::Faulty;
    check.detail = std::move(fault);
  } else {
    check.journal = ConnectCheck::Journal::Found;
  }
  return check;
}

void JournalSteps::TakeConnectCheck(const ConnectCheck& check) {
  if (!check.lastReadNotKept.empty())
    reporter_.Log("Last controller settings not kept: %s", check.lastReadNotKept.c_str());
  const char* path = check.path.c_str();
  switch (check.journal) {
    case ConnectCheck::Journal::None: return;
    case ConnectCheck::Journal::NotLookedFor:
      reporter_.Log("Write journal not looked for: %s", check.detail.c_str());
      return;
    case ConnectCheck::Journal::Damaged:
      reporter_.Log("Write journal not readable, left as it is: %s (%s)", path, check.detail.c_str());
      return;
    case ConnectCheck::Journal::Faulty:
      reporter_.Log("Write journal holds a set-up the controller cannot take (%s), left as it is: %s",
                    check.detail.c_str(), path);
      return;
    case ConnectCheck::Journal::Found:
      reporter_.Log("Write journal found: %s", path);
      restorePending_ = true;
      return;
  }
}

void JournalSteps::AskPendingRestore(bool windowAtRest) {
  if (!restorePending_) return;
  if (status_.appState != STATE_WORKING || !status_.controllerConnected || !windowAtRest) return;
  restorePending_ = false;
  const std::optional<ControllerIdentity> controller = ConnectedController();
  if (!controller) return;
  // Looked at again: the controller in hand now is the one whose journal is asked about.
  const JournalRead read = journal_.Find(*controller);
  if (read.lookup != JournalLookup::Found || !RecordValueFault(read.entry.record).empty()) return;
  const std::string path = ForLog(journal_.JournalPath(*controller));
  switch (reporter_.Question(kRestoreJournalQuestion)) {
    case QuestionAnswer::Yes:
      // Kept until the write that finishes the job has gone through.
      if (!PutBack(read.entry)) reporter_.Log("Write journal not put back: %s", path.c_str());
      break;
    case QuestionAnswer::No:
      if (!journal_.Drop(*controller))
        reporter_.Log("Write journal not removed: %s (%s)", path.c_str(), journal_.Problem().c_str());
      break;
    case QuestionAnswer::Unanswered:
      reporter_.Log("Restore question not answered: the write journal stays for the next connect: %s", path.c_str());
      break;
  }
}

}  // namespace torq
