// The Custom Image page: the "Load Image" button beside the preview of the picture's window.
// The picture itself (and its state across pages) belongs to the CustomImageEditor the page
// reaches through its context; without one the page shows only its skeleton.
#pragma once

#include "editors/editor_framework.h"

namespace torq {

void BuildCustomImagePage(PageContext& page);
void RenderCustomImagePage(PageContext& page);
// Converts the window for the next write and, with a picture, announces it for the slot.
void ApplyCustomImagePage(PageContext& page);
// Dragging inside the preview moves the window over the picture.
void CustomImageInputHook(PageContext& page, int buttons, int x, int y);

}  // namespace torq
