/*
 * Decides by text search alone whether a CSS transform needs a 3D rendering context; an absent
 * transform counts as flat.
 */
#include "web_render/transform_3d.h"

#include <QRegularExpression>

namespace quorl {

bool isThreeDTransform(const std::optional<QString>& css)
{
    if (!css)
        return false;
    if (css->contains(u"rotateX(") || css->contains(u"rotateY(") || css->contains(u"perspective("))
        return true;
    // Most transforms are flat: the pattern runs only where it can match.
    if (!css->contains(u"translate3d("))
        return false;
    static const QRegularExpression translate3d(
        QStringLiteral(R"(translate3d\([^,]+,[^,]+,\s*([^)]+)\))"));
    const QRegularExpressionMatch match = translate3d.match(*css);
    if (!match.hasMatch())
        return false;
    const QString depth = match.captured(1).trimmed();
    // "translate3d(0px, 4px, 0px)" captures "0px" and stays flat, while a depth of "10px" answers
    // true.
    return depth != u"0px" && depth != u"0";
}

} // namespace quorl
