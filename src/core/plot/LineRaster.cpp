#include "LineRaster.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace qb {

namespace {

// r.contains(x, y), inline: it runs for every line.
bool holds(const QRect& r, int x, int y) { return x >= r.left() && x <= r.right() && y >= r.top() && y <= r.bottom(); }

// Whether every pixel within `reach` of the line from (x1, y1) to (x2, y2) lies outside r.
template <typename T>
bool beside(const QRect& r, T x1, T y1, T x2, T y2, int reach)
{
    return std::max(x1, x2) < r.left() - reach || std::min(x1, x2) > r.right() + reach
        || std::max(y1, y2) < r.top() - reach || std::min(y1, y2) > r.bottom() + reach;
}

// Positions in 26.6 fixed point, steps in 16.16, as the raster engine's line stroker keeps them.
int toFixed6(double v) { return static_cast<int>(v * 64.0); }

int fixedDiv(int num, int den)
{
    if (std::abs(num) > 0x7fff)
        return static_cast<int>((static_cast<long long>(num) * 65536) / den);
    return num * 65536 / den;
}

// Each channel of c times a / 255, rounded as the raster engine rounds.
std::uint32_t byteMul(std::uint32_t c, std::uint32_t a)
{
    std::uint32_t t = (c & 0xff00ffu) * a;
    t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
    t &= 0xff00ffu;
    std::uint32_t u = ((c >> 8) & 0xff00ffu) * a;
    u = (u + ((u >> 8) & 0xff00ffu) + 0x800080u);
    u &= 0xff00ff00u;
    return t | u;
}

// Source-over of a colour at coverages c0 and c1 of two different pixels, given the colour's
// byteMul at every coverage (tinted): what the raster engine sets, two pixels side by side in
// vector lanes where there are any.
__attribute__((always_inline)) inline void blendTwo(const std::uint32_t* tinted, std::uint32_t& d0, int c0,
                                                    std::uint32_t& d1, int c1)
{
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i d = _mm_unpacklo_epi8(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(d0)), _mm_cvtsi32_si128(static_cast<int>(d1))), zero);
    const __m128i a =
        _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(255 - c0)), _mm_set1_epi16(static_cast<short>(255 - c1)));
    __m128i t = _mm_mullo_epi16(d, a); // byteMul's rounding in each channel
    t = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
    t = _mm_add_epi32(_mm_packus_epi16(t, zero),
                      _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(tinted[c0])),
                                         _mm_cvtsi32_si128(static_cast<int>(tinted[c1]))));
    d0 = static_cast<std::uint32_t>(_mm_cvtsi128_si32(t));
    d1 = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(t, 4)));
#else
    d0 = tinted[c0] + byteMul(d0, 255u - static_cast<std::uint32_t>(c0));
    d1 = tinted[c1] + byteMul(d1, 255u - static_cast<std::uint32_t>(c1));
#endif
}

// The pixels the stroker sets for every short line between whole pixels, by the line's vector.
// On such ends its arithmetic is the same wherever the line lies, so a line that the clip
// leaves whole is set from its vector's list, without the stroker's set-up and steps (most
// lines of a dense curve are a few pixels long). Drawn once, for both kinds of line.
class ShortLines {
public:
    static constexpr int Reach = 15; // vectors up to this far along either axis
    struct Pixel {
        std::int8_t x, y; // from the line's start
        std::uint8_t amount;
    };
    struct Shape {
        std::uint32_t begin = 0, end = 0; // in pixels()
        int left = 0, top = 0, right = 0, bottom = 0; // where the pixels lie, from the start
    };

    static const ShortLines& instance()
    {
        static const ShortLines lines;
        return lines;
    }
    const Shape* shape(bool antialias, int dx, int dy) const
    {
        if (std::abs(dx) > Reach || std::abs(dy) > Reach)
            return nullptr;
        return &m_shapes[antialias ? 1 : 0][static_cast<std::size_t>((dy + Reach) * Side + dx + Reach)];
    }
    const Pixel* pixels() const { return m_pixels.data(); }

private:
    ShortLines();
    static constexpr int Side = 2 * Reach + 1;
    std::vector<Shape> m_shapes[2];
    std::vector<Pixel> m_pixels;
};

class Stroker {
public:
    explicit Stroker(const LineTarget& t, const ShortLines* shortLines = nullptr)
        : m_t(t)
        , m_short(shortLines)
        , m_xmin(-1)
        , m_xmax(t.width + 1)
        , m_ymin(-1)
        , m_ymax(t.height + 1)
    {
        // The pen's colour at every coverage, for the antialiased blends.
        if (t.antialias)
            for (std::uint32_t a = 0; a < 256; ++a)
                m_tinted[a] = byteMul(t.colour, a);
    }

    void line(double x1, double y1, double x2, double y2)
    {
        if (besideClip(x1, y1, x2, y2) || clipRough(x1, y1, x2, y2))
            return;
        draw(toFixed6(x1), toFixed6(y1), toFixed6(x2), toFixed6(y2));
    }

    // A line between whole pixels: the same as line(), without its floating-point cuts when the
    // line lies within the image (as nearly all of a chart's do).
    void line(int x1, int y1, int x2, int y2)
    {
        if (inside(x1, y1) && inside(x2, y2)) { // the common case: both ends within the clip
            if (!m_short || !drawShort(x1, y1, x2, y2))
                draw(x1 * 64, y1 * 64, x2 * 64, y2 * 64);
            return;
        }
        if (std::min(x1, x2) < m_xmin || std::max(x1, x2) > m_xmax || std::min(y1, y2) < m_ymin
            || std::max(y1, y2) > m_ymax) {
            line(double(x1), double(y1), double(x2), double(y2));
            return;
        }
        if (!besideClip(x1, y1, x2, y2))
            draw(x1 * 64, y1 * 64, x2 * 64, y2 * 64);
    }

    // A single pixel where a line starts and ends at one point.
    void point(int x, int y)
    {
        if (inside(x, y))
            pixelAt(x, y) = m_t.colour;
    }

private:
    // Pixels are set within a pixel of the ends (two to spare): a line beside the clip sets none.
    template <typename T>
    bool besideClip(T x1, T y1, T x2, T y2) const
    {
        return beside(m_t.clip, x1, y1, x2, y2, 2);
    }
    // A short line that the clip leaves whole, from its vector's pixels; false for any other.
    bool drawShort(int x1, int y1, int x2, int y2) const
    {
        const ShortLines::Shape* s = m_short->shape(m_t.antialias, x2 - x1, y2 - y1);
        const QRect& c = m_t.clip;
        if (!s || x1 + s->left < c.left() || x1 + s->right > c.right() || y1 + s->top < c.top()
            || y1 + s->bottom > c.bottom())
            return false;
        std::uint32_t* const origin = &pixelAt(x1, y1);
        const ShortLines::Pixel* k = m_short->pixels() + s->begin;
        const ShortLines::Pixel* const end = m_short->pixels() + s->end;
        const std::ptrdiff_t stride = m_t.stride;
        if (m_t.antialias) {
            for (; end - k >= 2; k += 2) // a line's pixels are all different
                blendTwo(m_tinted, origin[k[0].y * stride + k[0].x], k[0].amount, origin[k[1].y * stride + k[1].x],
                         k[1].amount);
            if (k != end)
                blend(origin[k->y * stride + k->x], k->amount);
        } else {
            for (; k != end; ++k)
                origin[k->y * stride + k->x] = m_t.colour;
        }
        return true;
    }
    // Ends in 26.6 fixed point.
    void draw(int x1, int y1, int x2, int y2)
    {
        if (m_t.antialias)
            lineAntialiased(x1, y1, x2, y2);
        else
            lineAliased(x1, y1, x2, y2);
    }
    bool inside(int x, int y) const { return holds(m_t.clip, x, y); }
    std::uint32_t& pixelAt(int x, int y) const { return m_t.pixels[static_cast<std::ptrdiff_t>(y) * m_t.stride + x]; }
    // Source-over of the pen's colour at coverage / 255 (none leaves the pixel as it is). The
    // tinted colour's alpha is the coverage itself.
    void blend(std::uint32_t& d, int coverage) const
    {
        if (coverage != 0)
            d = m_tinted[coverage] + byteMul(d, 255u - static_cast<std::uint32_t>(coverage));
    }
    void blendAt(int x, int y, int coverage) const { blend(pixelAt(x, y), coverage); }

    // Whether every step from a = lo to hi, at b, b + inc, ..., lands within [acrossLo, acrossHi]
    // across, with `spread` more pixels beside it: the line needs no clip test per pixel.
    static bool acrossWithin(int b, int inc, int lo, int hi, int acrossLo, int acrossHi, int spread)
    {
        const long long last = b + static_cast<long long>(hi - lo) * inc;
        const long long low = std::min<long long>(b, last) >> 16, high = std::max<long long>(b, last) >> 16;
        return low >= acrossLo && high + spread <= acrossHi;
    }

    // Cuts a line that leaves the image (with a pixel to spare) at its edges; true when nothing
    // of it is left. The clip is applied pixel by pixel.
    bool clipRough(double& x1, double& y1, double& x2, double& y2) const
    {
        const auto cut = [](double& a1, double& b1, double a2, double b2, double lo, double hi) {
            if (a1 < lo) {
                if (a2 <= lo)
                    return true;
                b1 += (b2 - b1) / (a2 - a1) * (lo - a1);
                a1 = lo;
            } else if (a1 > hi) {
                if (a2 >= hi)
                    return true;
                b1 += (b2 - b1) / (a2 - a1) * (hi - a1);
                a1 = hi;
            }
            return false;
        };
        return cut(x1, y1, x2, y2, m_xmin, m_xmax) || cut(x2, y2, x1, y1, m_xmin, m_xmax)
            || cut(y1, x1, y2, x2, m_ymin, m_ymax) || cut(y2, x2, y1, x1, m_ymin, m_ymax);
    }

    // Square caps: half a pixel added at both ends. Steps along the line outside the clip are
    // skipped, with the position across it where the stepping would have left it.
    void lineAliased(int x1, int y1, int x2, int y2)
    {
        const bool steep = std::abs(x2 - x1) < std::abs(y2 - y1);
        int a1 = steep ? y1 : x1, a2 = steep ? y2 : x2; // along the line
        int b1 = steep ? x1 : y1, b2 = steep ? x2 : y2; // across
        if (a1 == a2)
            return;
        if (a1 > a2) {
            std::swap(a1, a2);
            std::swap(b1, b2);
        }
        const int inc = fixedDiv(b2 - b1, a2 - a1);
        int b = b1 * 1024 - (inc >> 1);
        a1 -= 32;
        a2 += 32;
        const int first = (a1 + 32) >> 6;
        const int end = (a2 + 32) >> 6;
        if (first == end)
            return;
        b += ((first * 64) + (inc > 0 ? 32 : 0) - a1) * inc >> 6;
        const int lo = std::max(first, steep ? m_t.clip.top() : m_t.clip.left());
        const int hi = std::min(end - 1, steep ? m_t.clip.bottom() : m_t.clip.right());
        const int acrossLo = steep ? m_t.clip.left() : m_t.clip.top();
        const int acrossHi = steep ? m_t.clip.right() : m_t.clip.bottom();
        b += static_cast<int>(static_cast<long long>(lo - first) * inc);
        if (lo > hi)
            return;
        if (acrossWithin(b, inc, lo, hi, acrossLo, acrossHi, 0)) {
            // Within the clip throughout: step a pixel pointer.
            const std::ptrdiff_t along = steep ? m_t.stride : 1, across = steep ? 1 : m_t.stride;
            std::uint32_t* const row = m_t.pixels + lo * along;
            for (int a = lo; a <= hi; ++a, b += inc)
                row[(a - lo) * along + (b >> 16) * across] = m_t.colour;
            return;
        }
        for (int a = lo; a <= hi; ++a, b += inc) {
            const int across = b >> 16;
            if (across >= acrossLo && across <= acrossHi)
                pixelAt(steep ? across : a, steep ? a : across) = m_t.colour;
        }
    }

    // Two pixels across the line at each step along it, shared by the line's position between
    // them; the end pixels weighted by how much of them the line covers.
    void lineAntialiased(int x1, int y1, int x2, int y2)
    {
        const int dx = x2 - x1, dy = y2 - y1;
        const bool steep = std::abs(dx) < std::abs(dy);
        int a1 = steep ? y1 : x1, a2 = steep ? y2 : x2; // along the line
        int b1 = steep ? x1 : y1; // across
        const int inc = steep ? fixedDiv(dx, dy) : fixedDiv(dy, dx);
        if (a1 > a2) {
            std::swap(a1, a2);
            b1 = steep ? x2 : y2;
        }
        int b = (b1 - 32) * 1024;
        b -= (((a1 & 63) - 32) * inc) >> 6;
        a1 -= 32;
        b -= inc >> 1;
        a2 += 32;
        const int first = a1 >> 6;
        const int last = a2 >> 6;
        int alphaStart, alphaEnd;
        if (first == last) {
            alphaStart = a2 - a1;
            alphaEnd = 0;
        } else {
            alphaStart = 64 - (a1 & 63);
            alphaEnd = a2 & 63;
        }
        const int lo = std::max(first, steep ? m_t.clip.top() : m_t.clip.left());
        const int hi = std::min(alphaEnd ? last : last - 1, steep ? m_t.clip.bottom() : m_t.clip.right());
        const int acrossLo = steep ? m_t.clip.left() : m_t.clip.top();
        const int acrossHi = steep ? m_t.clip.right() : m_t.clip.bottom();
        b += static_cast<int>(static_cast<long long>(lo - first) * inc);
        if (lo > hi)
            return;
        if (acrossWithin(b, inc, lo, hi, acrossLo, acrossHi, 1)) {
            // Both pixels within the clip throughout: step a pixel pointer.
            const std::ptrdiff_t along = steep ? m_t.stride : 1, across = steep ? 1 : m_t.stride;
            std::uint32_t* const row = m_t.pixels + lo * along;
            for (int a = lo; a <= hi; ++a, b += inc) {
                const int weight = a == first ? alphaStart : a == last ? alphaEnd : 64;
                const int alpha = (b >> 8) & 0xff;
                std::uint32_t* d = row + (a - lo) * along + (b >> 16) * across;
                blend(d[0], (255 - alpha) * weight >> 6);
                blend(d[across], alpha * weight >> 6);
            }
            return;
        }
        for (int a = lo; a <= hi; ++a, b += inc) {
            const int weight = a == first ? alphaStart : a == last ? alphaEnd : 64;
            const int alpha = (b >> 8) & 0xff;
            const int across = b >> 16;
            if (across >= acrossLo && across <= acrossHi)
                blendAt(steep ? across : a, steep ? a : across, (255 - alpha) * weight >> 6);
            if (across + 1 >= acrossLo && across + 1 <= acrossHi)
                blendAt(steep ? across + 1 : a, steep ? a : across + 1, alpha * weight >> 6);
        }
    }

    const LineTarget& m_t;
    const ShortLines* m_short;
    const int m_xmin, m_xmax, m_ymin, m_ymax;
    std::uint32_t m_tinted[256];
};

ShortLines::ShortLines()
{
    // Each line is set from the middle of a blank square that holds it whole, in white,
    // so that a pixel's amount is its coverage (255 for aliased lines).
    constexpr int Size = 2 * Reach + 8, Origin = Reach + 4;
    std::vector<std::uint32_t> square(static_cast<std::size_t>(Size * Size), 0u);
    LineTarget t;
    t.pixels = square.data();
    t.stride = t.width = t.height = Size;
    t.clip = QRect(0, 0, Size, Size);
    t.colour = 0xffffffffu;
    for (const bool antialias : {false, true}) {
        t.antialias = antialias;
        Stroker stroker(t);
        std::vector<Shape>& shapes = m_shapes[antialias ? 1 : 0];
        shapes.resize(static_cast<std::size_t>(Side * Side));
        for (int dy = -Reach; dy <= Reach; ++dy) {
            for (int dx = -Reach; dx <= Reach; ++dx) {
                Shape& shape = shapes[static_cast<std::size_t>((dy + Reach) * Side + dx + Reach)];
                shape.begin = shape.end = static_cast<std::uint32_t>(m_pixels.size());
                if (dx == 0 && dy == 0)
                    continue; // a point, which lines of no length leave to others
                stroker.line(Origin, Origin, Origin + dx, Origin + dy);
                // The stroker sets pixels within a pixel of the ends.
                for (int y = Origin + std::min(dy, 0) - 2; y <= Origin + std::max(dy, 0) + 2; ++y) {
                    for (int x = Origin + std::min(dx, 0) - 2; x <= Origin + std::max(dx, 0) + 2; ++x) {
                        std::uint32_t& d = square[static_cast<std::size_t>(y * Size + x)];
                        if (d == 0)
                            continue;
                        const int ox = x - Origin, oy = y - Origin;
                        if (m_pixels.size() == shape.begin) {
                            shape.left = shape.right = ox;
                            shape.top = shape.bottom = oy;
                        }
                        shape.left = std::min(shape.left, ox);
                        shape.right = std::max(shape.right, ox);
                        shape.top = std::min(shape.top, oy);
                        shape.bottom = std::max(shape.bottom, oy);
                        m_pixels.push_back({static_cast<std::int8_t>(ox), static_cast<std::int8_t>(oy),
                                            static_cast<std::uint8_t>(d & 0xffu)});
                        d = 0;
                    }
                }
                shape.end = static_cast<std::uint32_t>(m_pixels.size());
            }
        }
    }
}

bool isWholePixel(qreal v) { return v == std::floor(v) && std::fabs(v) < 1e6; }

// k for a v in [2^k, 2^(k+1)); -1 for v < 1. Coordinates of one octave are doubles of one
// exponent, which round their fractions alike.
int octave(int v) { return v > 0 ? 31 - __builtin_clz(static_cast<unsigned>(v)) : -1; }

// Where along one axis the pixels [lo, hi] of a line starting at `at` round alike: their octave
// when they share one, else the start itself (a line across an octave's edge is kept for where
// it lies on that axis). 0 when the start is too far out to be told apart.
std::uint32_t placeOf(int lo, int hi, int at)
{
    constexpr int Octaves = 34; // octave() + 1 < Octaves
    const int o = octave(lo);
    if (o == octave(hi))
        return static_cast<std::uint32_t>(o + 1);
    return at >= 0 && at < (1 << 22) ? static_cast<std::uint32_t>(Octaves + at) : 0;
}

// The target of p, for pens of any width when wide.
std::optional<LineTarget> paintTarget(QPainter& p, bool wide)
{
    QPaintEngine* engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !p.device() || p.device()->devType() != QInternal::Image)
        return std::nullopt;
    auto* image = static_cast<QImage*>(p.device());
    if ((image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
        || image->devicePixelRatio() != 1.0)
        return std::nullopt;
    const QTransform& m = p.deviceTransform();
    if (m.type() > QTransform::TxTranslate || !isWholePixel(m.dx()) || !isWholePixel(m.dy()))
        return std::nullopt;
    const QPen& pen = p.pen();
    const qreal width = pen.widthF();
    if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern || pen.color().alpha() != 255
        || (!wide && width != 0.0 && width != 1.0) || p.opacity() != 1.0
        || p.compositionMode() != QPainter::CompositionMode_SourceOver
        || p.testRenderHint(QPainter::Qt4CompatiblePainting) || !pen.brush().transform().isIdentity())
        return std::nullopt;

    LineTarget t;
    t.dx = static_cast<int>(m.dx());
    t.dy = static_cast<int>(m.dy());
    t.clip = image->rect();
    t.width = image->width();
    t.height = image->height();
    if (p.hasClipping()) {
        const QRegion region = p.clipRegion().translated(t.dx, t.dy);
        if (region.rectCount() > 1)
            return std::nullopt;
        t.clip &= region.boundingRect();
        if (t.clip.isEmpty())
            return std::nullopt; // nothing is drawn either way; QPainter knows its own rule
    }
    t.pixels = reinterpret_cast<std::uint32_t*>(image->bits());
    t.stride = image->bytesPerLine() / 4;
    t.colour = pen.color().rgba();
    t.antialias = p.testRenderHint(QPainter::Antialiasing);
    return t;
}

} // namespace

std::optional<LineTarget> lineTarget(QPainter& p) { return paintTarget(p, false); }

void rasterLines(const LineTarget& t, const QLine* lines, int count)
{
    Stroker stroker(t, &ShortLines::instance());
    for (int i = 0; i < count; ++i) {
        const QLine& l = lines[i];
        const int x1 = l.x1() + t.dx, y1 = l.y1() + t.dy, x2 = l.x2() + t.dx, y2 = l.y2() + t.dy;
        if (x1 == x2 && y1 == y2)
            stroker.point(x1, y1);
        else
            stroker.line(x1, y1, x2, y2);
    }
}

void rasterLines(const LineTarget& t, const QLineF* lines, int count)
{
    Stroker stroker(t);
    for (int i = 0; i < count; ++i) {
        const QLineF& l = lines[i];
        const double x1 = l.x1() + t.dx, y1 = l.y1() + t.dy, x2 = l.x2() + t.dx, y2 = l.y2() + t.dy;
        if (x1 != x2 || y1 != y2)
            stroker.line(x1, y1, x2, y2);
    }
}

WideLines::Pen& WideLines::penFor(const QPen& pen, bool antialias)
{
    for (Pen& known : m_pens)
        if (known.width == pen.widthF() && known.cosmetic == pen.isCosmetic() && known.cap == pen.capStyle()
            && known.antialias == antialias)
            return known;
    // The pixels lie within a pixel of the pen's half width beyond the ends; two to spare.
    const int reach = static_cast<int>(std::ceil(pen.widthF())) + 2;
    m_pens.push_back({pen.widthF(), pen.isCosmetic(), pen.capStyle(), antialias, reach, {}});
    return m_pens.back();
}

const WideLines::Cover& WideLines::coverOf(Pen& pen, QPainter& scratch, int x1, int y1, int dx, int dy,
                                           std::uint32_t placeX, std::uint32_t placeY)
{
    const std::uint64_t key = static_cast<std::uint64_t>(dx + MaxExtent)
        | static_cast<std::uint64_t>(dy + MaxExtent) << 8 | static_cast<std::uint64_t>(placeX) << 16
        | static_cast<std::uint64_t>(placeY) << 40;
    const auto known = pen.covers.find(key);
    if (known != pen.covers.end())
        return known->second;
    if (pen.covers.size() >= MaxCovers)
        pen.covers.clear();

    // The line drawn where it lies, in opaque white over transparent black: each pixel's alpha
    // is its coverage. The scratch image is left transparent again.
    scratch.setRenderHint(QPainter::Antialiasing, pen.antialias);
    QPen white(QBrush(Qt::white), pen.width, Qt::SolidLine, static_cast<Qt::PenCapStyle>(pen.cap));
    white.setCosmetic(pen.cosmetic);
    scratch.setPen(white);
    scratch.drawLine(x1, y1, x1 + dx, y1 + dy);
    const QRect area = QRect(QPoint(std::min(x1, x1 + dx), std::min(y1, y1 + dy)),
                             QPoint(std::max(x1, x1 + dx), std::max(y1, y1 + dy)))
                           .adjusted(-pen.reach, -pen.reach, pen.reach, pen.reach);
    Cover cover;
    cover.usable = true;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(m_scratch.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const std::uint32_t alpha = line[x] >> 24;
            if (alpha == 0)
                continue;
            line[x] = 0;
            // A pixel at the border may have more beyond it (which the reach does not allow).
            if (x == area.left() || y == area.top() || x == area.right() || y == area.bottom())
                cover.usable = false;
            cover.pixels.push_back({static_cast<std::int16_t>(x - x1), static_cast<std::int16_t>(y - y1),
                                    static_cast<std::uint8_t>(alpha)});
        }
    }
    return pen.covers.emplace(key, std::move(cover)).first->second;
}

void WideLines::blendCut(const Pen& pen, QPainter& scratch, const QRect& clip, const QLine& line, const LineTarget& t,
                         const QRect& band, const std::uint32_t* tinted)
{
    scratch.setRenderHint(QPainter::Antialiasing, pen.antialias);
    QPen white(QBrush(Qt::white), pen.width, Qt::SolidLine, static_cast<Qt::PenCapStyle>(pen.cap));
    white.setCosmetic(pen.cosmetic);
    scratch.setPen(white);
    scratch.setClipRect(clip);
    scratch.drawLine(line);
    scratch.setClipping(false);
    const QRect area = QRect(QPoint(std::min(line.x1(), line.x2()), std::min(line.y1(), line.y2())),
                             QPoint(std::max(line.x1(), line.x2()), std::max(line.y1(), line.y2())))
                           .adjusted(-pen.reach, -pen.reach, pen.reach, pen.reach)
        & clip;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* from = reinterpret_cast<std::uint32_t*>(m_scratch.scanLine(y));
        std::uint32_t* to = t.pixels + static_cast<std::ptrdiff_t>(y) * t.stride;
        for (int x = area.left(); x <= area.right(); ++x) {
            const std::uint32_t amount = from[x] >> 24;
            if (amount == 0)
                continue;
            from[x] = 0;
            if (holds(band, x, y))
                to[x] = amount == 255 ? t.colour : tinted[amount] + byteMul(to[x], 255u - amount);
        }
    }
}

void WideLines::draw(QPainter& p, const QLine* lines, int count, const QRect& wholeClip)
{
    if (count <= 0)
        return;
    const std::optional<LineTarget> t = paintTarget(p, true);
    const QPen pen = p.pen();
    if (!t || (pen.capStyle() != Qt::SquareCap && pen.capStyle() != Qt::FlatCap)) {
        p.drawLines(lines, count);
        return;
    }
    Pen& known = penFor(pen, t->antialias);
    // Lines whose pixels the clip leaves whole are blended; those beside it set nothing. Those
    // that the clip cuts go through QPainter, whose coverage then differs near the cut. In a
    // band that is the whole image's clip: a line that only the band's edges cut is blended
    // pixel by pixel within the band, as the whole image has it.
    const int reach = known.reach;
    const QRect whole =
        wholeClip.isNull() ? t->clip : (wholeClip.translated(t->dx, t->dy) & QRect(0, 0, t->width, t->height));
    const QRect inner = whole.adjusted(reach, reach, -reach, -reach);
    const QRect band = t->clip; // the pixels this paint may set
    const QRect bandInner = band.adjusted(reach, reach, -reach, -reach);
    const QRect drawable = QRect(0, 0, t->width, t->height).adjusted(reach, reach, -reach, -reach);
    std::uint32_t tinted[256];
    for (std::uint32_t a = 0; a < 256; ++a)
        tinted[a] = byteMul(t->colour, a);
    // New coverage is drawn in a transparent image of the target's size, opened when needed.
    if (m_scratch.width() < t->width || m_scratch.height() < t->height) {
        m_scratch = QImage(std::max(m_scratch.width(), t->width), std::max(m_scratch.height(), t->height),
                           QImage::Format_ARGB32_Premultiplied);
        m_scratch.fill(0u);
    }
    QPainter scratch;
    for (int i = 0; i < count; ++i) {
        const QLine& l = lines[i];
        const int x1 = l.x1() + t->dx, y1 = l.y1() + t->dy, x2 = l.x2() + t->dx, y2 = l.y2() + t->dy;
        const int dx = x2 - x1, dy = y2 - y1;
        const bool keepable = (dx != 0 || dy != 0) && std::abs(dx) < MaxExtent && std::abs(dy) < MaxExtent;
        // Where the line's pixels may lie.
        const int left = std::min(x1, x2) - reach, right = std::max(x1, x2) + reach;
        const int top = std::min(y1, y2) - reach, bottom = std::max(y1, y2) + reach;
        if (keepable && holds(drawable, x1, y1) && holds(drawable, x2, y2) && beside(t->clip, x1, y1, x2, y2, reach))
            continue;
        const Cover* cover = nullptr;
        if (keepable && holds(inner, x1, y1) && holds(inner, x2, y2)) {
            const std::uint32_t placeX = placeOf(left, right, x1);
            const std::uint32_t placeY = placeOf(top, bottom, y1);
            if (placeX != 0 && placeY != 0) {
                if (!scratch.isActive())
                    scratch.begin(&m_scratch);
                cover = &coverOf(known, scratch, x1, y1, dx, dy, placeX, placeY);
                if (!cover->usable)
                    cover = nullptr;
            }
        }
        if (!cover) {
            // QPainter cuts such a line at its clip before it sets the pixels, so within a band
            // a line that reaches the band's own edges (not the whole clip's) is drawn as the
            // whole clip cuts it, aside, and blended within the band.
            const bool crossesBand = (left < band.left() && band.left() > whole.left())
                || (right > band.right() && band.right() < whole.right())
                || (top < band.top() && band.top() > whole.top())
                || (bottom > band.bottom() && band.bottom() < whole.bottom());
            if (!crossesBand) {
                p.drawLine(l);
            } else {
                if (!scratch.isActive())
                    scratch.begin(&m_scratch);
                blendCut(known, scratch, whole, QLine(x1, y1, x2, y2), *t, band, tinted);
            }
            continue;
        }
        std::uint32_t* origin = t->pixels + static_cast<std::ptrdiff_t>(y1) * t->stride + x1;
        const bool masked = !(holds(bandInner, x1, y1) && holds(bandInner, x2, y2));
        for (const Pixel& k : cover->pixels) {
            if (masked && !holds(band, x1 + k.x, y1 + k.y))
                continue;
            std::uint32_t& d = origin[static_cast<std::ptrdiff_t>(k.y) * t->stride + k.x];
            d = k.amount == 255 ? t->colour : tinted[k.amount] + byteMul(d, 255u - k.amount);
        }
    }
}

} // namespace qb
