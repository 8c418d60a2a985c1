// The geometry of a dialog built from a template: boxes that grow to fit their texts, and controls
// that follow the window as it grows.
#pragma once

#include <optional>
#include <vector>

#include <QRect>
#include <QSize>

#include "framework/DialogTemplate.h"

namespace fw {

// Where a control stands when the window has grown by `growth` beyond its template's size: `box`
// is its place at that size, `pushed` where the room made for texts moved it, `needed` the room
// its own text takes. Each edge follows its own rounded share of the growth, so that two controls
// sharing a growth keep their gap, but never comes before where the room for texts put it.
QRect AnchoredRect(const QRect& box, const QRect& pushed, QSize needed, const Anchors& anchors,
                   QSize growth);

// Makes room for every box whose text needs more than the template gave it (`needed`, an empty
// size for a control without text), across and then down. A box moves away from each box before
// it in its row (or column) as far as needed to keep up to `gap` pixels of the room it had there,
// so that no box covers another; a box around others (a group's frame) grows to keep them inside.
// The boxes keep their sizes; `needed` grows for the frames.
void MakeRoomForTexts(std::vector<QRect>& boxes, std::vector<QSize>& needed, int gap);

// The least growth of the window beyond its template's size at which every box, placed as
// AnchoredRect places it, stays within the margins the template leaves: `extent` is the rightmost
// and lowest edge of the template's own boxes. None when no growth would do, as for a box that
// follows the right edge and needs more than the room its template left it there.
std::optional<QSize> LeastGrowth(const std::vector<QRect>& boxes, const std::vector<QRect>& pushed,
                                 const std::vector<QSize>& needed,
                                 const std::vector<Anchors>& anchors, QSize extent);

} // namespace fw
