/*
 * Computes focus moves as plain arithmetic on target numbers, without touching program state: Tab
 * runs round a ring, while arrows stop at a grid's edges.
 */
#include "app/keyboard_focus.h"

namespace torq {
namespace {

// Moves inside a grid of `columns` x `rows` cells numbered row by row from `first`.
int MoveInGrid(int target, int first, int columns, int rows, int dx, int dy) {
  // From palette target 8 (first 4, five columns) the cell is 4: right would be column 5, so 8
  // stays; down gives 4 + 5 + 4 = 13.
  const int cell = target - first;
  const int column = cell % columns + dx;
  const int row = cell / columns + dy;
  if (column < 0 || column >= columns || row < 0 || row >= rows) return target;
  return first + row * columns + column;
}

}  // namespace

int NextInOrder(int current, int count, bool backwards) {
  if (count <= 0) return -1;
  if (current < 0 || current >= count) return backwards ? count - 1 : 0;
  // Adding count - 1 keeps the remainder from going negative at 0.
  return backwards ? (current + count - 1) % count : (current + 1) % count;
}

int NextFocus(int target, bool backwards) { return NextInOrder(target, FOCUS_TARGETS, backwards); }

int MoveFocusInGrid(int target, int dx, int dy) {
  if (FocusOnSlot(target)) return MoveInGrid(target, FOCUS_FIRST_SLOT, 2, 2, dx, dy);
  if (FocusOnPalette(target)) return MoveInGrid(target, FOCUS_FIRST_PALETTE, 5, 2, dx, dy);
  return target;
}

}  // namespace torq
