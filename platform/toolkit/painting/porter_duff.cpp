#include "toolkit/painting/porter_duff.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tk {

namespace {

// Each byte of `x` times `a` / 255, rounded as Qt's raster engine rounds (exact for a = 255).
inline std::uint32_t mulBytes(std::uint32_t x, std::uint32_t a)
{
    std::uint32_t t = (x & 0xff00ffU) * a;
    t = (t + ((t >> 8) & 0xff00ffU) + 0x800080U) >> 8;
    t &= 0xff00ffU;
    x = ((x >> 8) & 0xff00ffU) * a;
    x = x + ((x >> 8) & 0xff00ffU) + 0x800080U;
    x &= 0xff00ff00U;
    return x | t;
}

inline std::uint32_t alphaOf(std::uint32_t pixel)
{
    return pixel >> 24;
}

// Each byte the sum of both, at most 255.
inline std::uint32_t addBytesSaturated(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t sum = ((a >> shift) & 0xff) + ((b >> shift) & 0xff);
        out |= (sum > 255 ? 255 : sum) << shift;
    }
    return out;
}

inline std::uint32_t compositeOne(std::uint32_t d, std::uint32_t s, PorterDuff mode)
{
    switch (mode) {
    case PorterDuff::sourceOver:
        return s + mulBytes(d, 255 - alphaOf(s));
    case PorterDuff::destinationOver:
        return d + mulBytes(s, 255 - alphaOf(d));
    case PorterDuff::destinationIn:
        return mulBytes(d, alphaOf(s));
    case PorterDuff::destinationOut:
        return mulBytes(d, 255 - alphaOf(s));
    case PorterDuff::plus:
        return addBytesSaturated(d, s);
    }
    return d;
}

#if defined(__SSE2__)
// Four pixels at a time, with the same arithmetic in 16-bit lanes: a channel times a byte is at
// most 65025, and with its rounding terms still below 65536.

// Each byte of the four pixels times a byte, as mulBytes: `factors` holds each pixel's factor in
// both 16-bit halves of its 32 bits. The channels are multiplied in place, alpha and green in
// the high bytes of the halves, red and blue in the low ones, without unpacking.
inline __m128i mulPixels(__m128i pixels, __m128i factors)
{
    const __m128i lowBytes = _mm_set1_epi32(0x00ff00ff);
    const __m128i half = _mm_set1_epi16(0x80);
    __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(pixels, 8), factors);
    __m128i rb = _mm_mullo_epi16(_mm_and_si128(pixels, lowBytes), factors);
    ag = _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half);
    rb = _mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half);
    return _mm_or_si128(_mm_andnot_si128(lowBytes, ag), _mm_srli_epi16(rb, 8));
}

// Each pixel's factor in both 16-bit halves of its 32 bits (from a factor in its low byte).
inline __m128i factorHalves(__m128i lowBytes)
{
    return _mm_or_si128(lowBytes, _mm_slli_epi32(lowBytes, 16));
}

// Each byte of the four pixels times its alpha (or 255 minus it), as mulBytes.
inline __m128i mulByAlphaOf(__m128i pixels, __m128i alphaSource, bool inverse)
{
    __m128i factors = factorHalves(_mm_srli_epi32(alphaSource, 24));
    if (inverse)
        factors = _mm_sub_epi16(_mm_set1_epi16(255), factors);
    return mulPixels(pixels, factors);
}

inline bool allAlphasAre(__m128i pixels, int alpha)
{
    const __m128i alphaBits = _mm_set1_epi32(int(0xff000000U));
    const __m128i wanted = alpha == 0 ? _mm_setzero_si128() : alphaBits;
    const __m128i same = _mm_cmpeq_epi32(_mm_and_si128(pixels, alphaBits), wanted);
    return _mm_movemask_epi8(same) == 0xffff;
}

inline bool allZero(__m128i pixels)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi32(pixels, _mm_setzero_si128())) == 0xffff;
}

// Four pixels whose result is one of the inputs or nothing, which most are (the inside and the
// outside of a clip, a surface not drawn into yet): `result` is set and true returned. Exact: a
// byte times 255 is itself and times 0 is 0.
template <PorterDuff mode> inline bool shortcutFour(__m128i d, __m128i s, __m128i& result)
{
    switch (mode) {
    case PorterDuff::sourceOver:
        if (allAlphasAre(s, 255)) {
            result = s;
            return true;
        }
        if (allZero(s)) {
            result = d;
            return true;
        }
        return false;
    case PorterDuff::destinationOver:
        if (allAlphasAre(d, 255)) {
            result = d;
            return true;
        }
        if (allZero(d)) {
            result = s;
            return true;
        }
        return false;
    case PorterDuff::destinationIn:
    case PorterDuff::destinationOut: {
        // The alpha of the source that keeps the destination, and the one that clears it.
        const int keeps = mode == PorterDuff::destinationIn ? 255 : 0;
        if (allAlphasAre(s, keeps)) {
            result = d;
            return true;
        }
        if (allAlphasAre(s, 255 - keeps)) {
            result = _mm_setzero_si128();
            return true;
        }
        return false;
    }
    case PorterDuff::plus:
        return false;
    }
    return false;
}

template <PorterDuff mode> inline __m128i compositeFour(__m128i d, __m128i s)
{
    __m128i shortcut;
    if (shortcutFour<mode>(d, s, shortcut))
        return shortcut;
    switch (mode) {
    case PorterDuff::sourceOver:
        return _mm_add_epi32(s, mulByAlphaOf(d, s, true));
    case PorterDuff::destinationOver:
        return _mm_add_epi32(d, mulByAlphaOf(s, d, true));
    case PorterDuff::destinationIn:
        return mulByAlphaOf(d, s, false);
    case PorterDuff::destinationOut:
        return mulByAlphaOf(d, s, true);
    case PorterDuff::plus:
        return _mm_adds_epu8(d, s);
    }
    return d;
}
#endif

template <PorterDuff mode> void compositeRow(std::uint32_t* d, const std::uint32_t* s, int length)
{
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= length; x += 4) {
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), compositeFour<mode>(dv, sv));
    }
#endif
    for (; x < length; ++x)
        d[x] = compositeOne(d[x], s[x], mode);
}

void fadeInRow(std::uint32_t* d, const std::uint32_t* c, const std::uint32_t* m, int length)
{
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= length; x += 4) {
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
        const __m128i cv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + x));
        const __m128i mv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x));
        // Inside the mask the content shows as it is; outside it what lies behind stays.
        if (allAlphasAre(mv, 0))
            continue;
        if (allAlphasAre(mv, 255)) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), cv);
            continue;
        }
        const __m128i kept = mulByAlphaOf(cv, mv, false);
        const __m128i behind = mulByAlphaOf(dv, mv, true);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_adds_epu8(behind, kept));
    }
#endif
    for (; x < length; ++x) {
        const std::uint32_t coverage = alphaOf(m[x]);
        d[x] = addBytesSaturated(mulBytes(d[x], 255 - coverage), mulBytes(c[x], coverage));
    }
}

// `color` at coverage c[x] over d[x]: the colour times the coverage, as Qt tints a span of that
// coverage, then source-over.
void fillByCoverageRow(std::uint32_t* d, const uchar* c, std::uint32_t color, int length)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i colors = _mm_set1_epi32(int(color));
    const bool opaque = alphaOf(color) == 255;
    // What of the destination shows through the colour at full coverage, in every lane.
    const __m128i through = _mm_set1_epi16(short(255 - alphaOf(color)));
    for (; x + 4 <= length; x += 4) {
        std::uint32_t four;
        std::memcpy(&four, c + x, 4);
        if (four == 0)
            continue;
        __m128i* at = reinterpret_cast<__m128i*>(d + x);
        if (four == 0xffffffffU) {
            // Inside the shape: the colour itself over what lies beneath.
            if (opaque) {
                _mm_storeu_si128(at, colors);
                continue;
            }
            _mm_storeu_si128(at, _mm_add_epi32(colors, mulPixels(_mm_loadu_si128(at), through)));
            continue;
        }
        // Each pixel's coverage in the low byte of its 32 bits, then in both halves.
        __m128i spread = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(four)), zero);
        spread = factorHalves(_mm_unpacklo_epi16(spread, zero));
        const __m128i tinted = mulPixels(colors, spread);
        const __m128i dv = _mm_loadu_si128(at);
        _mm_storeu_si128(at, _mm_add_epi32(tinted, mulByAlphaOf(dv, tinted, true)));
    }
#endif
    for (; x < length; ++x) {
        if (c[x] == 0)
            continue;
        d[x] = compositeOne(d[x], mulBytes(color, c[x]), PorterDuff::sourceOver);
    }
}

// The part of `source` placed at `at` that lies inside `target`, in target pixels.
QRect overlapOf(const QImage& target, QPoint at, const QImage& source)
{
    return QRect(at, source.size()) & QRect(QPoint(0, 0), target.size());
}

} // namespace

bool canComposite(const QImage& target, const QImage& source)
{
    return target.format() == QImage::Format_ARGB32_Premultiplied &&
           source.format() == QImage::Format_ARGB32_Premultiplied && target.isDetached();
}

void compositePixels(QImage& target, QPoint at, const QImage& source, PorterDuff mode)
{
    compositePixels(target, at, source, mode, QRect(QPoint(0, 0), target.size()));
}

void compositePixels(QImage& target, QPoint at, const QImage& source, PorterDuff mode,
                     const QRect& within)
{
    const QRect area = overlapOf(target, at, source) & within;
    if (area.isEmpty())
        return;
    auto* row = [&] {
        switch (mode) {
        case PorterDuff::sourceOver:
            return &compositeRow<PorterDuff::sourceOver>;
        case PorterDuff::destinationOver:
            return &compositeRow<PorterDuff::destinationOver>;
        case PorterDuff::destinationIn:
            return &compositeRow<PorterDuff::destinationIn>;
        case PorterDuff::destinationOut:
            return &compositeRow<PorterDuff::destinationOut>;
        case PorterDuff::plus:
            return &compositeRow<PorterDuff::plus>;
        }
        return &compositeRow<PorterDuff::plus>;
    }();
    const int sx = area.left() - at.x();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* d = reinterpret_cast<std::uint32_t*>(target.scanLine(y)) + area.left();
        const auto* s =
            reinterpret_cast<const std::uint32_t*>(source.constScanLine(y - at.y())) + sx;
        row(d, s, area.width());
    }
}

void fadeInMasked(QImage& target, QPoint at, const QImage& content, const QImage& mask)
{
    const QRect area = overlapOf(target, at, content) & overlapOf(target, at, mask);
    if (area.isEmpty())
        return;
    const int sx = area.left() - at.x();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* d = reinterpret_cast<std::uint32_t*>(target.scanLine(y)) + area.left();
        const auto* c =
            reinterpret_cast<const std::uint32_t*>(content.constScanLine(y - at.y())) + sx;
        const auto* m = reinterpret_cast<const std::uint32_t*>(mask.constScanLine(y - at.y())) + sx;
        fadeInRow(d, c, m, area.width());
    }
}

void fillByCoverage(QImage& target, QPoint at, const QImage& coverage, std::uint32_t color,
                    const QRect& within)
{
    const QRect area = QRect(at, coverage.size()) & QRect(QPoint(0, 0), target.size()) & within;
    if (area.isEmpty())
        return;
    const int cx = area.left() - at.x();
    // Row addresses from the first (scanLine checks for sharing on every call).
    uchar* const first = target.bits();
    const qsizetype stride = target.bytesPerLine();
    const uchar* const coverageFirst = coverage.constBits();
    const qsizetype coverageStride = coverage.bytesPerLine();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* d = reinterpret_cast<std::uint32_t*>(first + y * stride) + area.left();
        const uchar* c = coverageFirst + (y - at.y()) * coverageStride + cx;
        fillByCoverageRow(d, c, color, area.width());
    }
}

} // namespace tk
