/*
 * Paints what surrounds the curves: background, grid, axis labels, legend, unit labels and the
 * inactive notice. drawBackdrop goes through the state's BackdropCache when there is one, which
 * redraws its image if its key has changed and then copies from it; otherwise fillBackground and
 * drawAxes draw straight into the painter, in that order, because the fill would cover the axes.
 * Bands of one image may paint on several threads, so the cache and the text widths each guard
 * their data with a mutex. Several functions leave a set font or pen on the painter for what is
 * drawn next.
 */
#include "PlotFrame.h"

#include "Legend.h"
#include "PlotAxes.h"
#include "PlotScales.h"
#include "PlotState.h"
#include "ResponseStore.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>

namespace qb {

namespace {

// A pen every painter may share on any thread: Qt works a dashed pen's pattern out on its
// first stroke and stores it in the data its copies share, so it is worked out here, once,
// before any painter sees the pen.
QPen sharedPen(const QPen& pen)
{
    (void)pen.dashPattern();
    return pen;
}

} // namespace

const QPen& gridPen()
{
    // A local static is initialised once even when several threads arrive together, so no thread
    // gets the pen before its pattern is worked out.
    static const QPen pen = sharedPen(QPen(QBrush(Qt::darkGray), 1, Qt::DotLine));
    return pen;
}

const QPen& framePen()
{
    static const QPen pen = sharedPen(QPen(QBrush(Qt::black), 2, Qt::SolidLine));
    return pen;
}

namespace {

// The labelled frequency under the plot, centred on x.
void drawFrequencyLabel(QPainter& p, const PlotScales& sc, int x, double f)
{
    const QString text = frequencyLabel(f);
    // The pen stays black afterwards; drawAxes puts its line pen back after each label.
    p.setPen(Qt::black);
    p.drawText(x - p.fontMetrics().horizontalAdvance(text) / 2, sc.bottom() + 14, text);
}

} // namespace

void drawAxes(QPainter& p, const PlotState& s, const PlotScales& sc, bool grid, bool labels)
{
    p.setFont(s.labelFont);
    const int L = sc.left;
    const int R = sc.right();
    const int top = sc.top;
    const int bottom = sc.bottom();

    p.setPen(grid ? gridPen() : framePen());
    if (sc.freqAxis) {
        for (const FrequencyTick& t : visibleFrequencyTicks(s.freqMin, s.freqMax)) {
            const int x = pixel(sc.xOfFreq(t.freq));
            if (grid) {
                // The line runs 3 px past the plot's bottom edge, so it also serves as the tick
                // above the label.
                p.drawLine(x, top, x, bottom + 3);
            } else {
                p.drawLine(x, top, x, top + 6);
                p.drawLine(x, bottom - 6, x, bottom);
            }
            if (t.labelled && labels) {
                drawFrequencyLabel(p, sc, x, t.freq);
                p.setPen(grid ? gridPen() : framePen());
            }
        }
    }

    if (grid) {
        for (double v : gridLevels(s.ampMin, s.ampMax, sc.yStep)) {
            const int y = pixel(sc.yOf(v));
            p.drawLine(L - 3, y, R, y);
            // The line is drawn at any height, but a label at row 25 or above is left out.
            if (y > 25 && labels) {
                const QString text = levelLabel(v);
                p.setPen(Qt::black);
                // Right-aligned: the text ends 7 px left of the plot whatever its width, and the
                // baseline lies 4 px below the line to centre the digits on it roughly.
                p.drawText(L - 7 - p.fontMetrics().horizontalAdvance(text), y + 4, text);
                p.setPen(gridPen());
            }
        }
        if (s.showPhase || s.hostPhase) {
            // Ticks and labels share this black pen, so the loop needs no pen changes, unlike the
            // level lines above.
            p.setPen(Qt::black);
            for (double phase : phaseTicks(sc.phaseStep)) {
                const int y = pixel(sc.yOfPhase(phase));
                p.drawLine(R - 4, y, R + 2, y);
                if (labels)
                    p.drawText(R + 7, y + 5, phaseLabel(phase));
            }
        }
    }

    // The frame comes last so that it covers the grid lines where they meet the plot's edges.
    // BackdropCache::paint sets the same pen and font after a copy, so a change here must be made
    // there too.
    p.setPen(framePen());
    p.drawRect(L, top, sc.plotWidth, sc.plotHeight);
}

bool takesKeptImage(QPainter& p, const PaintBand& band)
{
    const QPaintEngine* engine = p.paintEngine();
    // A copy ignores transforms and suits pixel targets alone. A paint of the whole image must
    // have no clip, while a band's painter is expected to come with one.
    return engine && engine->type() == QPaintEngine::Raster && p.device() && p.worldTransform().isIdentity()
        && (!p.hasClipping() || !band.whole());
}

QImage::Format keptImageFormat(const QPainter& p)
{
    const QPaintDevice* device = p.device();
    // The cast is valid only because devType has said that the device is a QImage. Other devices,
    // or none, get premultiplied ARGB.
    return device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device)->format()
                                                           : QImage::Format_ARGB32_Premultiplied;
}

void drawKeptPart(QPainter& p, const QImage& kept, const QRect& area)
{
    const qreal ratio = kept.devicePixelRatio();
    // The target is in painter coordinates, the source in the image's own pixels: at ratio 2, an
    // area at (10, 0) of 50 x 80 reads 100 x 160 pixels from (20, 0).
    p.drawImage(QRectF(area), kept, QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
}

// Anything that fillBackground or drawAxes newly reads must be added to Key, to this comparison
// and to paint, or a stale image would be copied. Doubles are compared exactly, so the smallest
// change of range redraws.
bool BackdropCache::Key::operator==(const Key& o) const
{
    return width == o.width && height == o.height && pixelRatio == o.pixelRatio && format == o.format
        && hints == o.hints && background == o.background && font == o.font && freqMin == o.freqMin
        && freqMax == o.freqMax && ampMin == o.ampMin && ampMax == o.ampMax && phaseTicks == o.phaseTicks
        && grid == o.grid && freqAxis == o.freqAxis && left == o.left && top == o.top && plotWidth == o.plotWidth
        && plotHeight == o.plotHeight && logMin == o.logMin && logMax == o.logMax && yScale == o.yScale
        && yOffset == o.yOffset && yStep == o.yStep && phaseScale == o.phaseScale && phaseOffset == o.phaseOffset
        && phaseStep == o.phaseStep;
}

void BackdropCache::paint(QPainter& p, const PlotState& s, const PlotScales& sc, bool grid, const PaintBand& band)
{
    // The kept image starts with undefined pixels, so a translucent background would blend with
    // those rather than with the target. An empty size leaves no image to keep.
    if (!takesKeptImage(p, band) || s.background.alpha() != 255 || sc.width <= 0 || sc.height <= 0) {
        fillBackground(p, s, sc);
        drawAxes(p, s, sc, grid);
        return;
    }
    Key key;
    key.width = sc.width;
    key.height = sc.height;
    key.pixelRatio = p.device()->devicePixelRatioF();
    key.format = keptImageFormat(p);
    key.hints = static_cast<int>(p.renderHints());
    key.background = s.background.rgba();
    key.font = s.labelFont;
    key.freqMin = s.freqMin;
    key.freqMax = s.freqMax;
    key.ampMin = s.ampMin;
    key.ampMax = s.ampMax;
    // Either flag brings up the same ticks, so they share one key field and swapping one for the
    // other costs no redraw.
    key.phaseTicks = s.showPhase || s.hostPhase;
    key.grid = grid;
    key.freqAxis = sc.freqAxis;
    key.left = sc.left;
    key.top = sc.top;
    key.plotWidth = sc.plotWidth;
    key.plotHeight = sc.plotHeight;
    key.logMin = sc.logMin;
    key.logMax = sc.logMax;
    key.yScale = sc.yScale;
    key.yOffset = sc.yOffset;
    key.yStep = sc.yStep;
    key.phaseScale = sc.phaseScale;
    key.phaseOffset = sc.phaseOffset;
    key.phaseStep = sc.phaseStep;
    // Held through the redraw: the first band to find the key changed draws the image, and the
    // others wait, then find it ready.
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_image.isNull() || !(key == m_key)) {
        // Size in device pixels: 800 x 600 at ratio 1.5 keeps 1200 x 900. With the ratio set on
        // the image before its painter opens, the drawing below uses the same coordinates as p.
        const QSize size(qRound(sc.width * key.pixelRatio), qRound(sc.height * key.pixelRatio));
        m_image = QImage(size, static_cast<QImage::Format>(key.format));
        m_image.setDevicePixelRatio(key.pixelRatio);
        QPainter cache(&m_image);
        cache.setRenderHints(p.renderHints());
        // Drawn in full and without a clip even when a band asks, because the other bands copy
        // their parts from the same image.
        fillBackground(cache, s, sc);
        drawAxes(cache, s, sc, grid);
        m_key = key;
    }
    // This reference also keeps the pixels alive if another paint replaces m_image after the
    // unlock.
    const QImage image = m_image; // shared, not copied: the bands read it side by side
    lock.unlock();
    if (band.whole())
        p.drawImage(QPoint(0, 0), image);
    else
        drawKeptPart(p, image, band.rect);
    // A copy leaves p's font and pen alone, so they are set here to what drawAxes would have left.
    p.setFont(s.labelFont);
    p.setPen(framePen());
}

void drawBackdrop(QPainter& p, const PlotState& s, const PlotScales& sc, bool grid, const PaintBand& band)
{
    if (s.backdrop) {
        s.backdrop->paint(p, s, sc, grid, band);
    } else {
        fillBackground(p, s, sc);
        drawAxes(p, s, sc, grid);
    }
}

std::vector<LegendEntry> curveLegend(const PlotState& s)
{
    std::vector<LegendEntry> entries;
    entries.reserve(s.curves.size());
    // Null blocks and blocks without a curve are skipped, so an entry's index can differ from its
    // curve's index in s.curves.
    for (const DisplayBlock* b : s.curves)
        if (b && b->curve)
            entries.push_back({b->curve->name, b->curve->colour});
    return entries;
}

void drawLegend(QPainter& p, const PlotState& s, const PlotScales& sc, const std::vector<LegendEntry>& entries,
                int threshold, const PaintBand& band)
{
    // Must come before measuring: both the metrics and TextWidths::of read the painter's current
    // font.
    p.setFont(s.legendFont);
    const QFontMetrics fm = p.fontMetrics();
    std::vector<int> widths;
    if (s.textWidths) {
        widths = s.textWidths->of(p, entries);
    } else {
        widths.reserve(entries.size());
        for (const LegendEntry& e : entries)
            widths.push_back(fm.horizontalAdvance(e.text));
    }
    // The layout takes the widths of the whole legend, even in a band that shows few entries;
    // otherwise the bands would place the same entry differently.
    const std::vector<LegendSlot> slots = layoutLegend(widths, fm.height(), sc.left, sc.right(), sc.top);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        // A band's paint leaves out the entries beside it (their glyphs reach a few pixels past
        // the box at most).
        if (!band.whole()
            && (slots[k].box.right() + 4 < band.rect.left() || slots[k].box.left() - 4 > band.rect.right()))
            continue;
        p.fillRect(slots[k].box, entries[k].colour);
        p.setPen(legendTextColour(entries[k].colour, threshold));
        p.drawText(slots[k].baseline, entries[k].text);
    }
    p.setFont(s.labelFont);
}

std::vector<int> TextWidths::of(const QPainter& p, const std::vector<LegendEntry>& entries)
{
    // Everything of the font that moves glyphs, and the device's resolution.
    const QPaintDevice* device = p.device();
    const QFont& f = p.font();
    const QString font = f.toString()
        + QStringLiteral("/%1/%2/%3/%4/%5/%6/%7/%8/%9")
              .arg(f.letterSpacing())
              .arg(static_cast<int>(f.letterSpacingType()))
              .arg(f.wordSpacing())
              .arg(static_cast<int>(f.capitalization()))
              .arg(f.stretch())
              .arg(static_cast<int>(f.hintingPreference()))
              .arg(f.kerning() ? 1 : 0)
              .arg(device ? device->logicalDpiX() : 0)
              .arg(device ? device->logicalDpiY() : 0);
    const QFontMetrics fm = p.fontMetrics();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Widths are kept for one font and resolution at a time; a change of either empties the table.
    if (font != m_font) {
        m_font = font;
        m_widths.clear();
    }
    constexpr int MaxTexts = 4096; // a bound, however many texts come and go
    // Checked before this call adds its texts, so the table can pass the bound by the entries of
    // one legend.
    if (m_widths.size() > MaxTexts)
        m_widths.clear();
    std::vector<int> widths;
    widths.reserve(entries.size());
    for (const LegendEntry& e : entries) {
        auto it = m_widths.find(e.text);
        // Measured under the lock, so bands asking for the same new text shape it once.
        if (it == m_widths.end())
            it = m_widths.insert(e.text, fm.horizontalAdvance(e.text));
        widths.push_back(it.value());
    }
    return widths;
}

void drawInactive(QPainter& p, const PlotState& s, const PlotScales& sc)
{
    if (s.networkActive || !s.options.showInactive)
        return;
    static const QString text = QStringLiteral("[ NETWORK INACTIVE ]");
    p.setFont(s.labelFont);
    const QFontMetrics fm = p.fontMetrics();
    const int w = fm.horizontalAdvance(text);
    const int cx = (sc.width - w) / 2;
    const int cy = sc.height / 2;
    const QString& reason = s.inactiveReason;
    // Without a reason the width is 0 and reasonX falls on the widget's middle, inside the
    // notice's own extent, so the min and max below are unaffected.
    const int reasonWidth = reason.isEmpty() ? 0 : fm.horizontalAdvance(reason);
    const int reasonX = (sc.width - reasonWidth) / 2;
    const int reasonY = cy + fm.lineSpacing();
    const int left = std::min(cx, reasonX);
    const int right = std::max(cx + w, reasonX + reasonWidth);
    const int bottom = reason.isEmpty() ? cy + 14 : reasonY + 14;
    // QRect includes both corner points, hence 10 on the left but 9 on the right: text 140 px wide
    // in a 400 px widget covers columns 130 to 269 and the box 120 to 279, a margin of 10 each
    // side.
    p.fillRect(QRect(QPoint(left - 10, cy - 20), QPoint(right + 9, bottom)), Qt::white);
    p.setPen(Qt::blue);
    p.drawText(cx, cy, text);
    if (!reason.isEmpty())
        p.drawText(reasonX, reasonY, reason);
}

void fillBackground(QPainter& p, const PlotState& s, const PlotScales& sc)
{
    p.fillRect(0, 0, sc.width, sc.height, s.background);
    p.fillRect(sc.left, sc.top, sc.plotWidth, sc.plotHeight, Qt::white);
}

void drawUnit(QPainter& p, const PlotState& s, int x, int y, int right, const char* text, const PaintBand& band)
{
    p.setFont(s.labelFont);
    p.setPen(Qt::black);
    const QString label = QString::fromLatin1(text);
    // Wide fonts would clip the label at the widget's edge.
    const QFontMetrics fm = p.fontMetrics();
    // With right at 800 and a label 30 px wide, the start is at most 769. The band test below has
    // to use this shifted start, not x.
    const int at = std::min(x, right - fm.horizontalAdvance(label) - 1);
    if (!textBeside(fm, band, at, label))
        p.drawText(at, y, label);
}

} // namespace qb
