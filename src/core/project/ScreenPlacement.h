#pragma once

#include <QRect>
#include <QSize>
#include <QVector>

namespace qb {

// Height of the strip along a window's top edge that must lie on a screen for the window to
// be grabbed and moved, and how much of its width.
constexpr int TitleStripHeight = 24;
constexpr int TitleStripGrab = 64;

// A stored window rectangle made usable on the current screens (their available areas). It is
// kept when its title strip lies on one of them; else it is moved onto the area it overlaps
// most (the nearest one when it overlaps none), shrunk to fit inside. Unchanged without screens.
QRect placedOnScreens(const QRect& stored, const QVector<QRect>& available);

// Where the slot-th of count windows goes when they open side by side in the available area: a
// grid of nearly square shape filled row by row, each window at the top left of its cell. A
// window keeps its preferred size (a plot shrunk to a small screen's cell is of no use), bounded
// by the area, and is moved left and up as far as it must to stay inside. One that would have
// to move further than a quarter of its cell cascades from the area's top left instead
// (CascadeStep a slot), so that on a small screen every title bar stays in sight.
QRect sideBySide(int slot, int count, const QSize& preferred, const QRect& available);
constexpr int CascadeStep = 32;

// The main window's place on its first start: a good part of the available area (more on a
// small screen), never less than `needed` (what its toolbars and menus take) nor than
// `smallest`, bounded by the area and centred in it.
QRect firstStartPlace(const QSize& needed, const QSize& smallest, const QRect& available);

} // namespace qb
