#pragma once

#include "CurveLines.h"

#include <QRect>

class QFontMetrics;
class QPainter;
class QString;

namespace qb {

class WideLines;
struct PlotScales;
struct PlotState;

// The part of an image that one paint sets when several threads paint the image side by side:
// a run of its columns, full height. The painter comes clipped to it, and the renderers keep
// their own clips within it, so that each pixel is set by exactly one band in the order a
// paint of the whole image sets it: the bands together give the same image to the bit. Each
// band keeps its own wide-line coverage (a WideLines serves one thread).
struct PaintBand {
    QRect rect; // in the painter's coordinates; null for the whole image
    WideLines* wideLines = nullptr; // the band's kept coverage, or null

    bool whole() const { return rect.isNull(); }
};

// Clips p to `area`, within the band.
void clipTo(QPainter& p, const QRect& area, const PaintBand& band);
// The clip back to the band's (none for the whole image).
void clipToBand(QPainter& p, const PaintBand& band);
// The clip a paint of the whole image has where the band's paint clips to `area` (see
// drawSegments): `area` for a band, none for the whole image.
inline QRect wholeClip(const PaintBand& band, const QRect& area) { return band.whole() ? QRect() : area; }
// Whether text drawn from x along its baseline leaves the band's pixels as they are: it
// starts right of the band or ends left of it (glyphs reach a few pixels past their advance
// at most). Never for the whole image. A band's paint leaves such text out.
bool textBeside(const QFontMetrics& fm, const PaintBand& band, int x, const QString& text);
// The coverage a paint keeps: the state's for the whole image, else the band's.
WideLines* wideLinesOf(const PlotState& s, const PaintBand& band);
// The part of `range` whose segments can set pixels of the band, for lines whose pixels lie at
// most `reach` pixels beyond their ends: the same segments a paint of the whole range draws
// there, in the same order (the whole range for the whole image).
IndexRange bandRange(const PlotScales& sc, IndexRange range, const PaintBand& band, int reach = 4);

} // namespace qb
