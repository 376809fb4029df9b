// The program's use of the write journal (profiles/write_journal.h): kept before every
// write to the controller, dropped once the write has completed, and offered back at the
// next connect of that controller while it is still there.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "app/controller_jobs.h"
#include "config/configuration_record.h"
#include "controller/update_worker.h"
#include "profiles/write_journal.h"

namespace torq {

struct ComboState;
class ControllerConnection;
struct ProgramStatus;
class Reporter;

// The question asked when a controller arrives with a journal left: Yes puts the journal's
// set-up back (marked for writing), No forgets it.
inline constexpr const char* kRestoreJournalQuestion =
    "The last update of your controller did not finish\n \nWould you like to restore the settings it was "
    "writing?\n \n";

enum class WriteKind {
  RecordOnly,  // the record alone
  Full,        // the record, then the marked slots' pictures, combos and custom picture
};

// The set-up a journal holds and puts back: the live record and combo list, and the custom
// picture with the flag that says it is the player's.
struct JournalledSetup {
  LiveConfiguration& live;
  ComboState& combos;
  CustomImageBuffer& customImage;
  std::atomic<bool>& customImageHeld;
};

class JournalSteps {
 public:
  // The journal is kept for the controller the connection holds; status says whether the
  // window shows the main screen with a controller there. All of it outlives the steps.
  JournalSteps(WriteJournal& journal, JournalledSetup setup, const ControllerConnection& connection,
               const ProgramStatus& status, const Reporter& reporter)
      : journal_(journal), setup_(setup), connection_(connection), status_(status), reporter_(reporter) {}
  JournalSteps(const JournalSteps&) = delete;
  JournalSteps& operator=(const JournalSteps&) = delete;

  // Keeps what the coming write puts into the connected controller. A journal that cannot be
  // kept is logged; the write goes ahead.
  void Keep(WriteKind kind);

  // The write has ended: a completed one needs its journal no more; a failed one leaves it.
  void End(bool completed);

  // Keep and End as the controller jobs call them around each write.
  [[nodiscard]] WriteJournalHooks Hooks();

  // What a connect found in the journal folder: the files are written and read on the thread
  // of the connect (the controller worker), and the frame takes the outcome.
  struct ConnectCheck {
    enum class Journal { None, NotLookedFor, Damaged, Faulty, Found };
    std::string lastReadNotKept;  // "path (problem)" when the last read set-up was not kept
    Journal journal = Journal::None;
    std::string path;    // the journal's, for the log
    std::string detail;  // the folder's problem, or the value the journal's record cannot hold
  };

  // The connected controller's record has just been read (or replaced by the defaults): keeps
  // a valid one as the controller's last read set-up and looks for a journal left to be
  // offered back. Touches files only; the frame takes the outcome with TakeConnectCheck.
  [[nodiscard]] ConnectCheck CheckAfterConnect(LoadResult loaded);
  // Logs what the check found and notes a journal to offer back (AskPendingRestore). A
  // journal whose record holds a value the record cannot hold is not offered; what is not a
  // journal is left as it is; both are logged.
  void TakeConnectCheck(const ConnectCheck& check);

  // In a frame where the window rests (windowAtRest, app/window_rest.h) on the main screen
  // with a noted journal: asks whether to put it back, once. Yes puts the set-up back,
  // carried onto the firmware this tool carries and marked for writing (the journal stays
  // until that write has gone through); No removes the journal; a box closed without an
  // answer leaves it for the next connect. Until it has been asked, writes neither replace
  // nor remove the journal: the write of the defaults after a firmware update does not stand
  // for the player's set-up.
  void AskPendingRestore(bool windowAtRest);

 private:
  [[nodiscard]] std::optional<ControllerIdentity> ConnectedController() const;
  [[nodiscard]] WriteJournalEntry EntryFor(WriteKind kind) const;
  bool PutBack(const WriteJournalEntry& entry);

  WriteJournal& journal_;
  JournalledSetup setup_;
  const ControllerConnection& connection_;
  const ProgramStatus& status_;
  const Reporter& reporter_;
  // A journal was found at the last connect and is still to be offered back (when the
  // window next rests on the main screen); until then writes leave it as it is.
  bool restorePending_ = false;
};

}  // namespace torq
