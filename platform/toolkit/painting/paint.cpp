/*
 * Turns paints and their enums into the text used in dumps, and compares paints by value. The name
 * functions index tables by the enum's numeric value, so each table has to follow its enum's order
 * in paint.h. Paint::describe() builds on them, adding most optional parts only when they are set
 * or differ from the default. It leaves out the stroke join and filter quality, so paints with the
 * same text may still be unequal.
 */
#include "toolkit/painting/paint.h"

#include "toolkit/foundation/dump_format.h"
#include "toolkit/painting/color_filter.h"
#include "toolkit/painting/image_filter.h"
#include "toolkit/painting/shader.h"

namespace tk {

QString blendModeName(BlendMode mode)
{
    // A new BlendMode needs its name at the same position here: xor_ has the value 11 and finds
    // "xor" at index 11. The index is not checked, so mode must be a declared enumerator.
    static const char* const names[] = {
        "clear",      "src",       "dst",        "srcOver",   "dstOver",    "srcIn",
        "dstIn",      "srcOut",    "dstOut",     "srcATop",   "dstATop",    "xor",
        "plus",       "modulate",  "screen",     "overlay",   "darken",     "lighten",
        "colorDodge", "colorBurn", "hardLight",  "softLight", "difference", "exclusion",
        "multiply",   "hue",       "saturation", "color",     "luminosity",
    };
    return QString::fromLatin1(names[int(mode)]);
}

QString tileModeName(TileMode mode)
{
    static const char* const names[] = {"clamp", "repeated", "mirror", "decal"};
    return QString::fromLatin1(names[int(mode)]);
}

QString blurStyleName(BlurStyle style)
{
    static const char* const names[] = {"normal", "solid", "outer", "inner"};
    return QString::fromLatin1(names[int(style)]);
}

namespace {

template <class T>
bool samePointee(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b)
{
    // Settles the shared object and the case of two nulls without a deep comparison; a null
    // against a set pointer then fails below before either is dereferenced.
    if (a == b)
        return true;
    return a && b && *a == *b;
}

} // namespace

QString colorText(Color c)
{
    // Padding to eight digits keeps the leading zeros of a low alpha: 0x0A000000 gives
    // "#0a000000".
    return u'#' + QStringLiteral("%1").arg(c.value(), 8, 16, QLatin1Char('0'));
}

QString Paint::describe() const
{
    QString out = style == PaintStyle::fill ? QStringLiteral("fill ")
                                            : u"stroke " + dumpNumber(strokeWidth) + u' ';
    out += colorText(color);
    if (style == PaintStyle::stroke && strokeCap != StrokeCap::butt)
        out += strokeCap == StrokeCap::round ? QStringLiteral(" round") : QStringLiteral(" square");
    if (blendMode != BlendMode::srcOver)
        out += u' ' + blendModeName(blendMode);
    if (!antiAlias)
        out += QStringLiteral(" aliased");
    if (shader)
        out += u" shader(" + shader->describe() + u')';
    if (colorFilter)
        out += u" colorFilter(" + colorFilter->describe() + u')';
    if (imageFilter)
        out += u" imageFilter(" + imageFilter->describe() + u')';
    // Both branches of the last choice supply the closing parenthesis, as in " maskBlur(normal
    // 4.00 moving)".
    if (maskFilter)
        out += u" maskBlur(" + blurStyleName(maskFilter->style) + u' ' +
               dumpNumber(maskFilter->sigma) +
               (maskFilter->inMotion ? QStringLiteral(" moving)") : QStringLiteral(")"));
    return out;
}

bool operator==(const Paint& a, const Paint& b)
{
    // The plain fields come first, so a difference there skips the deep comparison of shaders and
    // filters.
    return a.color == b.color && a.style == b.style && a.strokeWidth == b.strokeWidth &&
           a.strokeCap == b.strokeCap && a.strokeJoin == b.strokeJoin &&
           a.blendMode == b.blendMode && a.antiAlias == b.antiAlias &&
           a.filterQuality == b.filterQuality && samePointee(a.shader, b.shader) &&
           samePointee(a.colorFilter, b.colorFilter) && samePointee(a.imageFilter, b.imageFilter) &&
           a.maskFilter == b.maskFilter;
}

} // namespace tk
