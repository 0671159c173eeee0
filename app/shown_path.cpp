/*
 * Turns a path into one line of text that can be shown without misleading the reader. The path is
 * first resolved, then split into code points, shortened in the middle if too long, and escaped
 * last. Shortening works on whole code points before escaping, so neither a surrogate pair nor an
 * escape is cut in half.
 */
#include "shown_path.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace quorl {

namespace {

// Characters that take no place of their own or change how the ones around them read.
bool needsEscape(char32_t character)
{
    // Without this, a folder name holding a real backslash followed by "n" would look the same as
    // one holding a line break.
    if (character == U'\\')
        return true;
    switch (QChar::category(character)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

void appendEscaped(QString& out, char32_t character)
{
    switch (character) {
    case U'\\':
        out += u"\\\\";
        return;
    case U'\n':
        out += u"\\n";
        return;
    case U'\r':
        out += u"\\r";
        return;
    case U'\t':
        out += u"\\t";
        return;
    default:
        break;
    }
    // Four hex digits reach up to 0xFFFF and larger values take eight, so an escape has a fixed
    // length and the text after it cannot be read as more digits. U+E0001 becomes "\U000E0001".
    const bool wide = character > 0xFFFF;
    out += wide ? u"\\U" : u"\\u";
    out += QString::number(uint(character), 16).toUpper().rightJustified(wide ? 8 : 4, u'0');
}

void appendShown(QString& out, const std::vector<char32_t>& characters, std::size_t from,
                 std::size_t to)
{
    for (std::size_t i = from; i < to; ++i) {
        const char32_t character = characters[i];
        if (needsEscape(character))
            appendEscaped(out, character);
        else
            out += QString::fromUcs4(&character, 1);
    }
}

// Code points, with each lone surrogate kept as itself so that it is escaped, not replaced.
std::vector<char32_t> codePoints(const QString& text)
{
    std::vector<char32_t> characters;
    characters.reserve(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        // The bound is tested before the next unit is read, so a high surrogate at the very end is
        // kept as a lone one.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            characters.push_back(QChar::surrogateToUcs4(unit, text[i + 1]));
            ++i;
        } else {
            characters.push_back(unit.unicode());
        }
    }
    return characters;
}

} // namespace

QString shownPath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // Qt gives an empty canonical path when nothing exists there; the path is then cleaned as
    // text, without following links.
    const QString cleaned =
        canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    const std::vector<char32_t> characters = codePoints(cleaned);
    const std::size_t limit = std::size_t(kShownPathCharacters);
    QString out;
    if (characters.size() <= limit) {
        appendShown(out, characters, 0, characters.size());
        return out;
    }
    // The end names the folder itself, so it keeps the larger share.
    const std::size_t head = limit / 3;
    // With the limit of 360 the head takes 120 and the tail 240, so a path of 400 characters loses
    // the 40 in between. This branch has more characters than the limit, so the two ranges cannot
    // overlap.
    const std::size_t tail = limit - head;
    appendShown(out, characters, 0, head);
    out += u"...";
    appendShown(out, characters, characters.size() - tail, characters.size());
    return out;
}

} // namespace quorl
