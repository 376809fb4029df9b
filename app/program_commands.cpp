/*
 * Passes the slot menu's and editor host's requests on to free functions that take the whole
 * program; no state is kept here.
 */
#include "app/program_commands.h"

#include "app/main_screen.h"
#include "app/profile_commands.h"
#include "app/program.h"

namespace torq {

void ProgramCommands::LoadProfile() { LoadProfileCommand(program_); }

void ProgramCommands::SaveProfile() { SaveProfileCommand(program_); }

void ProgramCommands::ResetFeature(int slot) { ResetFeatureCommand(program_, slot); }

void ProgramCommands::PageClosed() { PageClosedOnMainScreen(program_); }

}  // namespace torq
