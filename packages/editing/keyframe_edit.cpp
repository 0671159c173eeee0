/*
 * Changes one parameter of a "*Keyframe" line and returns the new text. Each setter goes through
 * the same steps: the zero-based line number becomes the offset of the element, the line is
 * checked to hold a keyframe, and the structural edit writes the parameter. Moving a key first
 * looks at the track above it, because on a path the moment is not free to set. Refusals come back
 * as the error of the result, and times are written in a short decimal form.
 */
#include "editing/keyframe_edit.h"

#include "base/number_text.h"
#include "editing/structural_edit.h"
#include "editing/structural_edit_error.h"

#include <QStringList>

#include <cmath>

namespace quorl {

namespace {

qsizetype leadingWhiteSpace(QStringView line)
{
    qsizetype count = 0;
    while (count < line.size() && line[count].isSpace())
        ++count;
    return count;
}

// The sourceOffset of the "*Keyframe" element on the line.
Result<qint64> keyframeOffset(const QString& text, int line)
{
    if (line < 0)
        return tl::unexpected(
            structuralEditError(QStringLiteral("line ") + QString::number(line) +
                                QStringLiteral(" is before the start of the file")));
    qsizetype lineStart = 0;
    for (int i = 0; i < line; ++i) {
        const qsizetype lineFeed = text.indexOf(u'\n', lineStart);
        if (lineFeed < 0)
            return tl::unexpected(
                structuralEditError(QStringLiteral("line ") + QString::number(line) +
                                    QStringLiteral(" is past the end of the file")));
        lineStart = lineFeed + 1;
    }
    qsizetype lineEnd = text.indexOf(u'\n', lineStart);
    if (lineEnd < 0)
        lineEnd = text.size();
    // The view leaves out a carriage return, which would otherwise end up in the word quoted by
    // the error.
    QStringView content = QStringView(text).mid(lineStart, lineEnd - lineStart);
    if (content.endsWith(u'\r'))
        content.chop(1);
    const qsizetype indent = leadingWhiteSpace(content);
    const QStringView rest = content.mid(indent);
    if (!rest.startsWith(u"*Keyframe")) {
        const qsizetype space = rest.indexOf(u' ');
        const QStringView word = space < 0 ? rest : rest.left(space);
        return tl::unexpected(structuralEditError(
            QStringLiteral("line ") + QString::number(line) +
            QStringLiteral(" is not a `*Keyframe` (it reads \"") + word + QStringLiteral("\")")));
    }
    // Points at the asterisk, not at the start of the line: a line starting at 40 with four blanks
    // of indent gives 44.
    return qint64(lineStart + indent);
}

// Whether the key on the line belongs to a track that moves along a path: the first line above it
// that is indented less is a "*Track" line with a "speed:" parameter.
bool isOnPath(const QString& text, int line)
{
    // A line out of range answers false and not an error; moveTo then reaches keyframeOffset,
    // which reports it.
    const QStringList lines = text.split(u'\n');
    if (line < 0 || line >= lines.size())
        return false;
    const qsizetype keyIndent = leadingWhiteSpace(lines[line]);
    for (int i = line - 1; i >= 0; --i) {
        const QString& above = lines[i];
        // Blank lines, sibling keys and deeper lines are passed over. The first line with less
        // indent is the parent and settles the answer, so tracks further up do not count. Indent
        // is counted in characters, a tab being one.
        if (above.trimmed().isEmpty() || leadingWhiteSpace(above) >= keyIndent)
            continue;
        const QStringView content = QStringView(above).mid(leadingWhiteSpace(above));
        if (!content.startsWith(u"*Track"))
            return false;
        for (qsizetype at = content.indexOf(u"speed:"); at >= 0;
             at = content.indexOf(u"speed:", at + 1)) {
            // The name must start a word, so "maxspeed:" is no match; the search then goes on to a
            // later "speed:" on the same line.
            if (at == 0 || content[at - 1].isSpace())
                return true;
        }
        return false;
    }
    return false;
}

// A failing keyframeOffset returns its error at once, so the structural edit runs only on a line
// that holds a keyframe.
Result<QString> setKeyParam(const QString& text, int line, const QString& name,
                            const QString& value)
{
    TRY_ASSIGN(offset, keyframeOffset(text, line));
    return QuorlStructuralEdit::setParam(text, offset, {name}, value);
}

} // namespace

Result<QString> QuorlKeyframeEdit::moveTo(const QString& text, int line, double seconds)
{
    if (seconds < 0)
        return tl::unexpected(
            structuralEditError(QStringLiteral("a keyframe cannot stand before zero (got ") +
                                doubleToText(seconds) + u')'));
    // Asked before anything is written, since an "at" on such a key would compete with the time
    // that follows from the path.
    if (isOnPath(text, line))
        return tl::unexpected(structuralEditError(
            QStringLiteral("this key belongs to a track with speed: — its moment comes from the "
                           "path; change v, pause or arc instead")));
    return setKeyParam(text, line, QStringLiteral("at"), formatSeconds(seconds));
}

Result<QString> QuorlKeyframeEdit::setValue(const QString& text, int line, const QString& value)
{
    return setKeyParam(text, line, QStringLiteral("v"), value);
}

// Takes the curve before the line, the reverse of setValue.
Result<QString> QuorlKeyframeEdit::setCurve(const QString& text, const QString& curve, int line)
{
    return setKeyParam(text, line, QStringLiteral("curve"), curve);
}

Result<QString> QuorlKeyframeEdit::setPause(const QString& text, int line, double seconds)
{
    if (seconds < 0)
        return tl::unexpected(structuralEditError(
            QStringLiteral("a pause cannot be negative (got ") + doubleToText(seconds) + u')'));
    return setKeyParam(text, line, QStringLiteral("pause"), formatSeconds(seconds));
}

Result<QString> QuorlKeyframeEdit::setArc(const QString& text, int line, double seconds)
{
    return setKeyParam(text, line, QStringLiteral("arc"), formatSeconds(seconds));
}

QString QuorlKeyframeEdit::formatSeconds(double seconds)
{
    // Infinity and NaN must leave first: they have no decimals to trim and cannot be cast to an
    // integer.
    if (!std::isfinite(seconds))
        return formatShortestDouble(seconds);
    // Whole seconds are written without a decimal point, 2.0 as 2. The bound keeps the cast well
    // within 64 bits.
    if (seconds == std::floor(seconds) && std::fabs(seconds) < 9.0e15)
        return intToText(std::int64_t(seconds));
    // Rounded to six decimals and then trimmed: 1.25 goes from 1.250000 to 1.25. For 10.0000001
    // the zeros go until "10." is left; the point stops the loop, so the 0 of 10 survives, and the
    // point is removed last.
    QString fixed = formatFixed(seconds, 6);
    while (fixed.endsWith(u'0'))
        fixed.chop(1);
    if (fixed.endsWith(u'.'))
        fixed.chop(1);
    return fixed;
}

} // namespace quorl
