// The profile commands of a slot's context menu and the two action buttons of the main
// screen (reset everything, write pending changes). All run on the main thread inside the
// frame that handles the click; dialogs and message boxes are modal. The profile file itself
// is read or written on the file worker, and what follows from it (the record, a message
// box) comes in the frame that takes the job's end.
#pragma once

#include "controller/confirmation_texts.h"

namespace torq {

struct ComboState;
class Dialogs;
class FileWorker;
struct LiveConfiguration;
struct ProgramServices;
class Reporter;
class StateRequests;

// Context-menu rows.
constexpr int MENU_ROW_LOAD_PROFILE = 14;
constexpr int MENU_ROW_SAVE_PROFILE = 15;
constexpr int MENU_ROW_RESET_FEATURE = 17;

// Action-panel buttons.
constexpr int BUTTON_RESET_DEFAULTS = 11;
constexpr int BUTTON_WRITE_CHANGES = 13;

// What the commands work on; all of it outlives them.
struct ProfileCommandParts {
  LiveConfiguration& live;
  ComboState& combos;
  const Reporter& reporter;
  Dialogs* dialogs;  // null: no file is chosen, nothing is loaded or saved
  FileWorker& fileJobs;
  StateRequests& stateRequests;
  // Its discardImage drops the player's picture (replaceable by tests).
  const ProgramServices& services;
};

class ProfileCommands {
 public:
  explicit ProfileCommands(ProfileCommandParts parts) : parts_(parts) {}
  ProfileCommands(const ProfileCommands&) = delete;
  ProfileCommands& operator=(const ProfileCommands&) = delete;

  // "Load profile": asks for a file and loads it. Afterwards the configuration counts as
  // changed in every case, also when the dialog was cancelled or the file refused (then once
  // the refusal has been shown).
  void Load();

  // "Save profile": asks for a file name and saves the live record there.
  void Save();

  // "Reset feature to default setting" on the slot the menu was opened on. On a Custom Image
  // slot the player's picture is dropped too (the discardImage service).
  void ResetFeature(int slot);

  // Button 11: after a Yes, the whole configuration goes back to the built-in defaults.
  void ResetToDefaults();

  // Button 13: when there is something to write, asks for the full update (configDirty) or
  // the record-only write.
  void WritePendingChanges();

 private:
  ProfileCommandParts parts_;
};

}  // namespace torq
