#include "toolkit/painting/paint.h"

#include "toolkit/foundation/dump_format.h"

namespace tk {

QString blendModeName(BlendMode mode)
{
    static const char* const names[] = {
        "clear",      "src",       "dst",        "srcOver",   "dstOver",    "srcIn",
        "dstIn",      "srcOut",    "dstOut",     "srcATop",   "dstATop",    "xor",
        "plus",       "modulate",  "screen",     "overlay",   "darken",     "lighten",
        "colorDodge", "colorBurn", "hardLight",  "softLight", "difference", "exclusion",
        "multiply",   "hue",       "saturation", "color",     "luminosity",
    };
    return QString::fromLatin1(names[int(mode)]);
}

namespace {

QString colorText(Color c)
{
    return u'#' + QStringLiteral("%1").arg(c.value(), 8, 16, QLatin1Char('0'));
}

} // namespace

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
    return out;
}

} // namespace tk
