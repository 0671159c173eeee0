#include "analyzer/theme_token_validator.h"

#include "analyzer/line_text.h"

#include "analyzer/project_catalogues.h"
#include "diagnostics/diagnostic.h"

#include <vector>

namespace quorl {

namespace {

// Whether the match at `position` stands inside a quoted string or after "//" on its line.
// A quote opens a string that only the same quote closes; backslashes have no effect.
bool insideStringOrComment(const QString& source, int position)
{
    const int lineStart = lineStartOf(source, position);
    QChar quote;
    for (int k = lineStart; k < position; ++k) {
        const QChar c = source[k];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'')
            quote = c;
        else if (c == u'/' && k + 1 < position && source[k + 1] == u'/')
            return true;
    }
    return !quote.isNull();
}

struct Segment {
    QString name;
    int start = 0;
    int end = 0;
};

std::vector<Segment> segmentsOf(const QString& dotted, int offset)
{
    std::vector<Segment> segments;
    int start = 1; // after the leading "."
    for (const QString& name : dotted.mid(1).split(u'.')) {
        segments.push_back({name, offset + start, offset + start + int(name.size())});
        start += int(name.size()) + 1;
    }
    return segments;
}

// One `$theme.a.b` or `$strings.a.b` reference: where its "$" stands, which of the two it reads
// and its dotted path with the leading ".".
struct Reference {
    int start = 0;
    bool strings = false;
    QString dotted;
    int dottedStart = 0;
};

// The references in the text, left to right, as the pattern `\$(theme|strings)(\.[A-Za-z0-9_]+)+`
// finds them. A scan from "$" to "$": the pattern's search cost more than the rest of the check.
std::vector<Reference> referencesIn(const QString& source)
{
    const QStringView text(source);
    std::vector<Reference> references;
    for (qsizetype at = text.indexOf(u'$'); at >= 0; at = text.indexOf(u'$', at + 1)) {
        const QStringView rest = text.sliced(at + 1);
        const bool strings = rest.startsWith(u"strings");
        if (!strings && !rest.startsWith(u"theme"))
            continue;
        const qsizetype dottedStart = at + 1 + (strings ? 7 : 5);
        qsizetype end = dottedStart;
        while (end + 1 < text.size() && text[end] == u'.' && isPatternWordChar(text[end + 1])) {
            end += 2;
            while (end < text.size() && isPatternWordChar(text[end]))
                ++end;
        }
        if (end == dottedStart)
            continue;
        references.push_back(Reference{int(at), strings,
                                       source.mid(dottedStart, end - dottedStart),
                                       int(dottedStart)});
        at = end - 1;
    }
    return references;
}

Diagnostic unknownToken(const SourceMap& map, int start, int end, QString message,
                        QString messageRu)
{
    return Diagnostic{DiagnosticSeverity::warning, map.rangeOf(start, end), std::move(message),
                      QStringLiteral("unknown_theme_token"), std::move(messageRu)};
}

} // namespace

ThemeTokenValidator::ThemeTokenValidator(std::shared_ptr<const QuorlThemeCatalog> catalog)
    : m_catalog(catalog ? std::move(catalog) : QuorlThemeCatalog::empty())
{}

void ThemeTokenValidator::validate(const SourceText& text,
                                   std::vector<Diagnostic>& diagnostics) const
{
    if (m_catalog->isEmpty())
        return;
    for (const Reference& reference : referencesIn(text.source)) {
        if (insideStringOrComment(text.source, reference.start))
            continue;
        const QString& dotted = reference.dotted;
        const std::vector<Segment> segments = segmentsOf(dotted, reference.dottedStart);
        if (reference.strings) {
            const QString key = dotted.mid(1);
            if (m_catalog->strings().contains(key))
                continue;
            diagnostics.push_back(unknownToken(
                text.map, segments.front().start, segments.back().end,
                QStringLiteral("Unknown string key '$strings.") + key +
                    QStringLiteral("' — not in $strings."),
                QStringLiteral("Ключа “$strings.") + key +
                    QStringLiteral("” нет в $strings — на экране появится сам ключ.")));
            continue;
        }
        QString path;
        for (const Segment& segment : segments) {
            const QString candidate = path.isEmpty() ? segment.name : path + u'.' + segment.name;
            if (m_catalog->themePathKnown(candidate)) {
                path = candidate;
                continue;
            }
            diagnostics.push_back(unknownToken(
                text.map, segment.start, segment.end,
                QStringLiteral("Unknown theme token '$theme.") + candidate +
                    QStringLiteral("' — not in $theme (call quorl_tokens for the real names)."),
                QStringLiteral("Токена “$theme.") + candidate +
                    QStringLiteral("” нет в $theme — подставится значение по умолчанию.")));
            break;
        }
    }
}

} // namespace quorl
