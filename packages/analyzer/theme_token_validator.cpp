#include "analyzer/theme_token_validator.h"

#include "analyzer/line_text.h"

#include "analyzer/project_catalogues.h"
#include "diagnostics/diagnostic.h"

#include <QRegularExpression>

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
    static const QRegularExpression reference(
        QStringLiteral("\\$(theme|strings)((?:\\.[A-Za-z0-9_]+)+)"));
    // Every reference begins with "$"; a search for one character is far cheaper than the
    // pattern's.
    if (m_catalog->isEmpty() || !text.source.contains(u'$'))
        return;
    auto matches = reference.globalMatch(text.source);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (insideStringOrComment(text.source, int(match.capturedStart())))
            continue;
        const QString dotted = match.captured(2);
        const std::vector<Segment> segments = segmentsOf(dotted, int(match.capturedStart(2)));
        if (match.captured(1) == u"strings") {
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
