// Left Handed Mode: three switches that swap a group of controls between the hands (the pad
// with the face buttons, the two sticks, the triggers with the shoulder buttons), beside one
// picture whose rows show the three swaps.
#pragma once

#include "editors/editor_framework.h"

namespace torq {

void BuildLeftHandedPage(PageContext& page);
void RenderLeftHandedPage(PageContext& page);
void ApplyLeftHandedPage(PageContext& page);

}  // namespace torq
