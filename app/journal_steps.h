// The program's use of the write journal (profiles/write_journal.h): kept before every
// write to the controller, dropped once the write has completed, and offered back at the
// next connect of that controller while it is still there.
#pragma once

#include "config/configuration_record.h"

namespace torq {

struct Program;

// The question asked when a controller arrives with a journal left: Yes puts the journal's
// set-up back (marked for writing), No forgets it.
inline constexpr const char* kRestoreJournalQuestion =
    "The last update of your controller did not finish\n \nWould you like to restore the settings it was "
    "writing?\n \n";

enum class WriteKind {
  RecordOnly,  // the record alone
  Full,        // the record, then the marked slots' pictures, combos and custom picture
};

// Keeps what the coming write puts into the connected controller. A journal that cannot be
// kept is logged; the write goes ahead.
void KeepWriteJournal(Program& program, WriteKind kind);

// The write has ended: a completed one needs its journal no more; a failed one leaves it.
void EndWriteJournal(Program& program, bool completed);

// The connected controller's record has just been read (or replaced by the defaults): keeps
// a valid one as the controller's last read set-up, and notes a journal that is left to be
// offered back (AskPendingJournalRestore). A journal whose record holds a value the record
// cannot hold is not offered; what is not a journal is left as it is; both are logged.
void OfferJournalRestore(Program& program, LoadResult loaded);

// In a frame where the window rests on the main screen with a noted journal: asks whether
// to put it back, once. Yes puts the set-up back, carried onto the firmware this tool
// carries and marked for writing (the journal stays until that write has gone through);
// No removes the journal; a box closed without an answer leaves it for the next connect.
// Until it has been asked, writes neither replace nor remove the journal: the write of the
// defaults after a firmware update does not stand for the player's set-up.
void AskPendingJournalRestore(Program& program);

}  // namespace torq
