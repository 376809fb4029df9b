/*
 * Lets the user drag button icons onto the controller's circles. Building turns the slot's output
 * codes into button ids in a working copy, the input hook changes that copy as icons are dropped,
 * and applying turns it back into codes for the record. The drag is a small state machine advanced
 * once per hook call: a press starts it, a held button moves the picture and a release drops it.
 * Cancelling therefore needs no undo.
 */
#include "editors/remap_page.h"

#include "config/configuration_record.h"
#include "setup/page_rules.h"
#include "ui/draw.h"

namespace torq {
namespace {

constexpr std::int32_t kOutlineRect = 46;
constexpr std::int32_t kOutlineX = 30, kOutlineY = 298;
// An icon sits in its circle 5 pixels up and left of the hit box.
constexpr std::int32_t kIconInset = 5;

// The controller area: a drag from a circle that ends outside it clears the circle.
constexpr std::int32_t kAreaLeft = 10, kAreaRight = 320, kAreaTop = 252, kAreaBottom = 532;

// Every edge of the box counts as inside.
constexpr bool InBox(int x, int y, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
  return left <= x && x <= left + width && top <= y && y <= top + height;
}

// The first hit is the only one possible, because the boxes do not touch: an icon at x 320 reaches
// to 347 and its neighbour starts at 352.
int PaletteEntryAt(int x, int y) {
  for (std::size_t entry = 0; entry < kRemapPalette.size(); ++entry)
    if (InBox(x, y, kRemapPalette[entry].x, kRemapPalette[entry].y, kIconWidth, kIconHeight))
      return static_cast<int>(entry);
  return REMAP_NONE;
}

int TargetAt(int x, int y) {
  for (std::size_t target = 0; target < kRemapTargets.size(); ++target)
    if (InBox(x, y, kRemapTargets[target].x, kRemapTargets[target].y, kTargetWidth, kTargetHeight))
      return static_cast<int>(target);
  return REMAP_NONE;
}

// The right edge itself is outside, since the palette begins at x 320. An icon dragged from a
// circle back to the palette thus clears the circle.
bool OutsideControllerArea(int x, int y) { return x >= kAreaRight || x < kAreaLeft || y < kAreaTop || y > kAreaBottom; }

// The cast is unchecked and depends on BuildRemapPage having installed the state for the open
// page.
RemapPageState& State(PageContext& page) { return static_cast<RemapPageState&>(*page.editor.pageState); }

// Callers must rule out REMAP_NONE first, as -1 would turn into a huge index.
std::int32_t IconOf(int buttonId) { return kRemapButtons[static_cast<std::size_t>(buttonId)].iconRect; }

// dragButton has to be set beforehand, because the picture is chosen from it.
void StartDrag(const PageContext& page, RemapPageState& state, int x, int y) {
  state.dragPicture = UISprite(page.atlas, IconOf(state.dragButton), x, y, ALIGN_CENTRE_X | ALIGN_CENTRE_Y);
  state.dragPicture.alpha = 1.0f;
  state.dragPicture.Show();
  state.dragActive = true;
}

// A drop that hits no circle changes nothing if the icon came from the palette, or if it came from
// a circle and is still within the controller area.
void Drop(RemapPageState& state, int x, int y) {
  const int target = TargetAt(x, y);
  if (target != REMAP_NONE) {
    auto& assign = state.remapAssign;
    if (state.dragFromPalette) {
      // Other circles are not searched, so the same function may sit on several physical buttons.
      assign[static_cast<std::size_t>(target)] = state.dragButton;
    } else {
      // A move: the origin empties first, so a drop back on the origin changes nothing. The
      // button the target held is replaced, not swapped.
      const int moved = assign[static_cast<std::size_t>(state.dragOrigin)];
      assign[static_cast<std::size_t>(state.dragOrigin)] = REMAP_NONE;
      assign[static_cast<std::size_t>(target)] = moved;
    }
  } else if (!state.dragFromPalette && OutsideControllerArea(x, y)) {
    state.remapAssign[static_cast<std::size_t>(state.dragOrigin)] = REMAP_NONE;
  }
  state.dragActive = false;
}

}  // namespace

// Code 11 gives id 0. Code 0 is not in the table and gives REMAP_NONE, which matches the 0 that
// ApplyRemapPage writes for an empty circle.
int ButtonIdForCode(std::uint8_t code) {
  for (std::size_t id = 0; id < kRemapButtons.size(); ++id)
    if (kRemapButtons[id].outputCode == code) return static_cast<int>(id);
  return REMAP_NONE;
}

void BuildRemapPage(PageContext& page) {
  auto state = std::make_unique<RemapPageState>();
  state->remapAssign.fill(REMAP_NONE);
  const ButtonMapBlock& map = page.record.buttonMap[page.Slot()];
  // The circles are not in input order, so the record is read through inputIndex. If input 10
  // holds code 12, the first circle shows button id 1, and applying puts 12 back at index 10.
  for (std::size_t target = 0; target < kRemapTargets.size(); ++target)
    state->remapAssign[target] = ButtonIdForCode(map.target[kRemapTargets[target].inputIndex]);
  page.editor.pageState = std::move(state);
}

void RenderRemapPage(PageContext& page) {
  const RemapPageState& state = State(page);
  DrawSprite(page.atlas, kOutlineRect, kOutlineX, kOutlineY, 255);
  for (const RemapPaletteEntry& entry : kRemapPalette)
    DrawSprite(page.atlas, IconOf(entry.buttonId), entry.x, entry.y, 255);
  for (std::size_t target = 0; target < kRemapTargets.size(); ++target) {
    const int button = state.remapAssign[target];
    if (button == REMAP_NONE) continue;
    DrawSprite(page.atlas, IconOf(button), kRemapTargets[target].x - kIconInset, kRemapTargets[target].y - kIconInset,
               255);
  }
  // Drawn after the circles and palette so that the moving icon stays above them. Its origin
  // circle still shows the icon, since the assignment changes only on the drop.
  if (state.dragActive) {
    const UISprite& picture = state.dragPicture;
    DrawSpriteStretched(page.atlas, picture.rect, picture.left, picture.top, picture.width, picture.height,
                        static_cast<std::int32_t>(picture.alpha * 255.0f));
  }
}

void ApplyRemapPage(PageContext& page) {
  const RemapPageState& state = State(page);
  // Starts out as zeros, so input indices that have no circle, such as 0 and 1, are passed on as
  // 0.
  RemapPageValues values{};
  for (std::size_t target = 0; target < kRemapTargets.size(); ++target) {
    const int button = state.remapAssign[target];
    values[static_cast<std::size_t>(kRemapTargets[target].inputIndex)] =
        button == REMAP_NONE ? 0 : kRemapButtons[static_cast<std::size_t>(button)].outputCode;
  }
  StoreRemapPage(page.record.buttonMap[page.Slot()], values);
}

void RemapInputHook(PageContext& page, int buttons, int x, int y) {
  RemapPageState& state = State(page);
  if (state.dragActive) {
    if (buttons != 0) {
      state.dragPicture.SetPosition(x, y);
    } else {
      Drop(state, x, y);
    }
    // Without this return, a held left button would start a new drag on whichever icon the pointer
    // crosses.
    return;
  }
  // Only the left button alone picks an icon up.
  if (buttons != 1) return;
  if (const int entry = PaletteEntryAt(x, y); entry != REMAP_NONE) {
    state.dragButton = kRemapPalette[static_cast<std::size_t>(entry)].buttonId;
    state.dragFromPalette = true;
    StartDrag(page, state, x, y);
  } else if (const int target = TargetAt(x, y);
             target != REMAP_NONE && state.remapAssign[static_cast<std::size_t>(target)] != REMAP_NONE) {
    // The origin is remembered so that Drop can empty it, either for a move or when the icon
    // leaves the controller.
    state.dragOrigin = target;
    state.dragButton = state.remapAssign[static_cast<std::size_t>(target)];
    state.dragFromPalette = false;
    StartDrag(page, state, x, y);
  }
}

}  // namespace torq
