// The profile commands of a slot's context menu and the two action buttons of the main
// screen (reset everything, write pending changes). All run on the main thread inside the
// frame that handles the click; dialogs and message boxes are modal.
#pragma once

#include <string>

namespace torq {

// Dialog settings shared by load and save.
inline constexpr const char* kProfileFilter = "Controller Profiles|*.profile||";
inline constexpr const char* kProfileExtension = "profile";

// The texts the commands show (and log).
inline constexpr const char* kProfileSaveError = "SAVE COMPLETE PROFILE\n \nWRITE ERROR";
inline constexpr const char* kProfileReadError = "LOAD COMPLETE PROFILE\n \nREAD ERROR";
inline constexpr const char* kProfileNotValid = "Profile data is not valid!";
inline constexpr const char* kResetAllQuestion = "Reset Profile Data To Default Setting?";

// Context-menu rows.
constexpr int MENU_ROW_LOAD_PROFILE = 14;
constexpr int MENU_ROW_SAVE_PROFILE = 15;
constexpr int MENU_ROW_RESET_FEATURE = 17;
// Action-panel buttons.
constexpr int BUTTON_RESET_DEFAULTS = 11;
constexpr int BUTTON_WRITE_CHANGES = 13;

// "Load profile": asks for a file and loads it. Afterwards the configuration counts as
// changed in every case, also when the dialog was cancelled or the file refused.
void LoadProfileCommand();
// "Save profile": asks for a file name and saves the live record there.
void SaveProfileCommand();
// "Reset feature to default setting" on the slot the menu was opened on. On a Custom Image
// slot the player's picture is dropped too (the program's discardImage service).
void ResetFeatureCommand(int slot);
// Button 11: after a Yes, the whole configuration goes back to the built-in defaults.
void ResetToDefaultsCommand();
// Button 13: when there is something to write, starts the full update (configDirty) or
// the record-only write.
void WritePendingChangesCommand();

// The parts of load and save after the dialog, for callers that already have a path.
// Both show and log their own failure messages.
[[nodiscard]] bool LoadProfileFrom(const std::string& path);
[[nodiscard]] bool SaveProfileTo(const std::string& path);

}  // namespace torq
