// How the combo list looks: its frame, scroll bar, rows with the group arrows and check
// marks, and the help box beside the pointer. The list hands each part here to be drawn.
#pragma once

#include "ui/ui_list.h"

namespace torq {

class UIAtlas;

class hgeFont;

// Draws one part of `list` in `font`; the help box is placed by the pointer at
// (pointerX, pointerY).
void DrawComboListPart(const UIAtlas* atlas, const UIDrawRequest& request, const UIList& list, hgeFont& font,
                       int pointerX, int pointerY);

}  // namespace torq
