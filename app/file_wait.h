// What the window does with input while a file the player chose is read, decoded or written
// on the file worker.
#pragma once

#include "app/state_update.h"

namespace torq {

class FileWorker;
struct MachineState;
struct ShellState;

class FileWait {
 public:
  // files is the worker the player's files go through; shell gives the screen and the
  // pointer; machine is told to hold a pressed button back. All of it outlives the object.
  FileWait(const FileWorker& files, const ShellState& shell, MachineState& machine)
      : files_(files), shell_(shell), machine_(machine) {}

  // True while a file job runs and the screen is one that takes input (the waiting screen,
  // the main screen, an editor page). The window keeps drawing it, but keys go unanswered
  // and the pointer acts on nothing, so nothing the file's outcome depends on (the page, the
  // record) changes under it.
  [[nodiscard]] bool InputWaits() const;

  // The frame's state update while input waits: the pointer is taken, and a button held now
  // acts only after its release once the file is done.
  [[nodiscard]] StateUpdate Wait();

 private:
  const FileWorker& files_;
  const ShellState& shell_;
  MachineState& machine_;
};

}  // namespace torq
