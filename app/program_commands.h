// What the screens ask of the program beyond their own state, carried out on it: the
// profile commands reach the live record, the dialogs, the reporter and the picture at once.
// Program owns one and hands each screen the part it uses.
#pragma once

#include "app/context_menu.h"
#include "app/editor_pages.h"

namespace torq {

struct Program;

class ProgramCommands final : public SlotMenuCommands, public EditorHostEvents {
 public:
  explicit ProgramCommands(Program& program) : program_(program) {}

  void LoadProfile() override;
  void SaveProfile() override;
  void ResetFeature(int slot) override;
  void PageClosed() override;

 private:
  Program& program_;
};

}  // namespace torq
