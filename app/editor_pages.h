// The editor pages as the application shows them: opening the page of a slot's feature
// from the main screen, its input and drawing in STATE_EDITING_APP, and closing it again.
// The pages themselves live in editors/.
#pragma once

#include <cstdint>

namespace torq {

struct MouseSample;
struct Program;

// Opens the page of `feature` for `slot`: disables the action panel, enters
// STATE_EDITING_APP and builds the page. A feature outside 0..9 gets the message "Unknown
// app type", no page, and the screen stays in (or returns to) STATE_WORKING with the
// action panel enabled.
void OpenEditorPage(Program& program, int slot, int feature);

// The confirm (userData 0) and cancel (1) buttons: applies on confirm (and marks the record
// changed), runs the page-closed hook, then returns to the main screen; the page input
// deletes the page after the dispatch that called this.
void OnPageButton(Program& program, std::int32_t userData);

// The input of STATE_EDITING_APP with the frame's mouse sample: the title bar and the page
// see every event; a frame in which no widget holds the pointer goes to the page's hook.
void EditorPageInput(Program& program, const MouseSample& mouse);

// The drawing of STATE_EDITING_APP, after the main screen.
void RenderEditorPage(Program& program);

// The controller left while a page was open: the page closes unapplied.
void AbandonEditorPage(Program& program);

}  // namespace torq
